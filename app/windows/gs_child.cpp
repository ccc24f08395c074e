#include "app/windows/gs_child.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/store/gen_data.h"
#include "app/ui/guard.h"
#include "app/windows/gs_picture.h"
#include "engine/staged_file.h"

namespace {

constexpr int kHelpContext = 10673;
constexpr int kToolBarHeight = 26;

// Numbers the captions of unsaved GS results.
int32_t gsResultCounter = 1;

}  // namespace

TGSChild::TGSChild(TChildHost& host, const QString& fileName, QWidget* parent)
    : TGenMDIChild(host, ckGS, parent), data_(std::make_unique<hfguess>()) {
    // Unsaved until the file has been read, so a failed opening enters
    // nothing in the recent files.
    Saved = 0;
    FileName = fileName;
    DisplayName = fileName;
    if (data_->load(QFile::encodeName(fileName).constData()) != 0) throw "Error reading GS file (May be wrong version)";
    Saved = 1;
    buildControls();
    buildPicture();
}

TGSChild::TGSChild(TChildHost& host, const QString& sourceName, std::unique_ptr<hfguess> data, QWidget* parent)
    : TGenMDIChild(host, ckGS, parent), data_(std::move(data)) {
    Saved = 0;
    FileName = sourceName + QStringLiteral(".gs");
    DisplayName = QStringLiteral("Unsaved \"") + sourceName + QStringLiteral(".gs\" #") + QString::number(gsResultCounter);
    ++gsResultCounter;
    buildControls();
    buildPicture();
}

void TGSChild::buildControls() {
    setDefaultCloseAction(ui::CloseAction::Free);
    setHelpContext(kHelpContext);
    setFixedSize(gs_picture_width, kToolBarHeight + 78);

    auto* toolBar = new QWidget(this);
    toolBar->setFixedSize(gs_picture_width, kToolBarHeight);
    auto* icon = new QToolButton(toolBar);
    icon->setObjectName(QStringLiteral("SpeedButton2"));
    icon->setAutoRaise(true);
    icon->setEnabled(false);
    icon->setFixedSize(25, 20);
    icon->setFocusPolicy(Qt::NoFocus);
    timeTickL_ = new QLabel(toolBar);
    timeTickL_->setObjectName(QStringLiteral("TimeTickL"));
    timeTickL_->setFixedSize(408, 20);
    timeTickL_->setAlignment(Qt::AlignCenter);
    timeTickL_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* toolLayout = new QHBoxLayout(toolBar);
    toolLayout->setContentsMargins(2, 3, 2, 3);
    toolLayout->setSpacing(0);
    toolLayout->addWidget(icon);
    toolLayout->addWidget(timeTickL_);
    toolLayout->addStretch();

    gsView_ = new GSView(this);
    gsView_->setObjectName(QStringLiteral("GSView"));
    gsView_->setToolTip(QStringLiteral("Double Click to Process"));
    gsView_->setStatusTip(QStringLiteral("Double Click to Process"));
    gsView_->onDblClick = [this] { GSViewDblClick(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(gsView_, 1);
}

void TGSChild::buildPicture() {
    setWindowTitle(DisplayName);
    timeTickL_->setText(GSTimeTickText(*data_));
    gsView_->setPicture(BuildGSPicture(*data_));
}

bool TGSChild::Save(const QString& fileName) {
    FileName = fileName;
    setWindowTitle(fileName);
    const QByteArray name = QFile::encodeName(fileName);
    const bool written = ui::guarded(QStringLiteral("Error writing GS file"), [&] {
        hfguess& data = *data_;
        if (!write_staged(name.constData(), [&data](const char* path) { return data.save(path) == 0; }))
            throw "GS writing failed";
    });
    if (written) Saved = 1;
    return written;
}

bool TGSChild::onCloseQuery() {
    if (Saved == 0 && GetGenData().Block.AskSaveGs != 0) return AskToSave();
    return true;
}

void TGSChild::onClose(ui::CloseAction& action) {
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()); window && window->isMinimized())
        window->showNormal();
    action = ui::CloseAction::Free;
}

void TGSChild::GSViewDblClick() {
    ui::guarded(QStringLiteral("Error in conversion process"), [this] { Host().ProcessChild(*this); });
}
