#include "app/shell/help_window.h"

#include <optional>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "app/shell/help_pictures.h"
#include "app/ui/modal_windows_in_front.h"
#include "app/ui/placement.h"
#include "platform/file/whole_file.h"

namespace {

// Our pages are a few kilobytes; a file past this is none of them.
constexpr uint64_t kLargestPage = uint64_t{16} << 20;

// Reads every page, picture and style sheet it shows, those its links lead
// to as well, within the bound and only from a regular file, so that a name
// of a huge file, a device or a pipe shows nothing instead of filling memory
// or waiting. Every file name is answered, with no bytes when the file
// cannot be taken: left unanswered, Qt's document would open the file itself,
// with a blocking open and no bound. Its pictures are drawn by
// THelpPictures, which opens no file either.
class BoundedBrowser final : public QTextBrowser {
public:
    explicit BoundedBrowser(QWidget* parent) : QTextBrowser(parent) {
        document()->documentLayout()->registerHandler(QTextFormat::ImageObject, new THelpPictures(this));
    }

    QVariant loadResource(int type, const QUrl& name) override {
        const std::optional<QString> path = localPath(name);
        if (!path) return QTextBrowser::loadResource(type, name);
        const WholeFile file = ReadWholeFile(QFile::encodeName(*path).constData(), kLargestPage);
        if (file.status != WholeFileStatus::read) return QByteArray();
        return QByteArray(file.text.data(), static_cast<qsizetype>(file.text.size()));
    }

private:
    // The file a name stands for, found as the browser finds it: beside the
    // page shown, else in the search paths (empty when in none of them);
    // nothing for a name of another scheme than a file's.
    std::optional<QString> localPath(const QUrl& name) const {
        const QUrl url = name.isRelative() && source().isLocalFile() ? source().resolved(name) : name;
        if (url.isLocalFile()) return url.toLocalFile();
        if (!url.scheme().isEmpty()) return std::nullopt;
        for (const QString& folder : searchPaths()) {
            const QString candidate = QDir(folder).filePath(url.path());
            if (QFileInfo::exists(candidate)) return candidate;
        }
        return QString();
    }
};

// The window the user asked help from; none when it is the help window.
QWidget* helpAskedFrom(const QWidget* help) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* active = QApplication::activeWindow();
    return active == help ? nullptr : active;
}

}  // namespace

THelpWindow::THelpWindow(const QString& folder, QWidget* parent)
    : ui::Form(parent, Qt::Window), folder_(folder), browser_(new BoundedBrowser(this)) {
    setWindowTitle(QStringLiteral("Kuvo Help"));
    setKeyPreview(true);
    resize(640, 520);
    browser_->setOpenLinks(true);
    browser_->setSearchPaths({folder_});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

void THelpWindow::ShowContext(int context) {
    const QString path = folder_ + QStringLiteral("/%1.html").arg(context);
    if (QFileInfo(path).isFile()) {
        showPage(path);
    } else {
        ShowContents();
    }
}

void THelpWindow::ShowContents() { showPage(folder_ + QStringLiteral("/index.html")); }

QString THelpWindow::PageTitle() const { return browser_->documentTitle(); }

void THelpWindow::showPage(const QString& path) {
    if (QFileInfo(path).isFile()) {
        page_ = path;
        browser_->setSource(QUrl::fromLocalFile(path));
    } else {
        page_.clear();
        browser_->setHtml(QStringLiteral("<p>The help pages were not found in %1.</p>").arg(folder_.toHtmlEscaped()));
    }
    showInFrontOf(helpAskedFrom(this));
}

bool THelpWindow::onKeyPreview(QKeyEvent* key) {
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    close();
    return true;
}

void THelpWindow::showInFrontOf(QWidget* origin) {
    // A new owner or layer hides the window for a moment below: one that was
    // showing keeps the place the user gave it.
    const bool wasShowing = isVisible();
    if (origin) {
        // A dialog standing over the equalizer is in the top layer too.
        // There the window is the origin's transient for the window manager
        // as well (a dialog by its kind), which every manager keeps above
        // its owner: some keep the equalizer above every other window of
        // the program that is no transient of it.
        const bool onTop = ui::ModalWindowsInFront::inTheTopLayer(origin);
        // Changing the flags may make a new native window, so it comes first.
        if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop || (windowType() == Qt::Dialog) != onTop) {
            setWindowFlags(onTop ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                       Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint
                                 : Qt::Window);
        }
        winId();
        QWindow* parent = origin->windowHandle();
        if (windowHandle()->transientParent() != parent) {
            // The window system reads the transient parent when the window maps.
            hide();
            windowHandle()->setTransientParent(parent);
        }
        // A window that was not showing opens centred over the one help was
        // asked from.
        if (!wasShowing) ui::centreWindow(this, origin);
    }
    show();
    raise();
    activateWindow();
}
