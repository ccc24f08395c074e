#include "app/shell/help_window.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelpWindow::THelpWindow(const QString& folder, QWidget* parent)
    : ui::Form(parent, Qt::Window), folder_(folder), browser_(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("Kuvo Help"));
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
    show();
    raise();
    activateWindow();
}
