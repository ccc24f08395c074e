/*
 * Shows one hfguess in a fixed-size window: a tool bar with a disabled icon button and the length
 * and time-tick label, above a GSView of its picture. Both constructors name the window first,
 * then build the controls, then the picture. That order matters because buildPicture puts the
 * display name into the caption and writes into the label and view that buildControls made. Saving
 * goes through the base class's staged Save, which calls WriteDocument here. A double click hands
 * the window to the host's processing.
 */
#include "app/windows/gs_child.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QToolButton>

#include "app/ui/file_name_bytes.h"
#include "app/ui/guard.h"
#include "app/windows/gs_picture.h"

namespace {

constexpr int kGsHelpContext = 10673;
constexpr int kToolBarHeight = 26;

const TDocumentSaving kGSSaving{".gs", "Error writing GS file", "GS writing failed", &wGenDataBlock::AskSaveGs};

}  // namespace

TGSChild::TGSChild(TChildHost& host, const QString& fileName, QWidget* parent)
    : TGenMDIChild(host, ckGS, &kGSSaving, parent), data_(std::make_unique<hfguess>()) {
    NameOpenedFile(fileName);
    // The throw unwinds through the base destructor while Saved is still 0 from NameOpenedFile, so
    // an unreadable file enters nothing in the recent files. Only after a good load is the
    // document marked saved.
    if (data_->load(FileNameBytes(fileName).constData()) != 0) throw "Error reading GS file (May be wrong version)";
    Saved = 1;
    buildControls();
    buildPicture();
}

TGSChild::TGSChild(TChildHost& host, const QString& sourceName, std::unique_ptr<hfguess> data, QWidget* parent)
    : TGenMDIChild(host, ckGS, &kGSSaving, parent), data_(std::move(data)) {
    // NameResult leaves Saved at 0, so a result asks to be saved before it closes.
    NameResult(sourceName);
    buildControls();
    buildPicture();
}

void TGSChild::buildControls() {
    setDefaultCloseAction(ui::CloseAction::Free);
    setHelpContext(kGsHelpContext);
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

    // The picture view takes any height left over below the fixed tool bar.
    StackRows({toolBar, gsView_}, gsView_);
}

void TGSChild::buildPicture() {
    ShowDisplayName();
    timeTickL_->setText(GSTimeTickText(*data_));
    gsView_->setPicture(BuildGSPicture(*data_));
}

// Success is a return of 0 from hfguess::save.
bool TGSChild::WriteDocument(const char* path) { return data_->save(path) == 0; }

void TGSChild::GSViewDblClick() {
    ui::guarded(QStringLiteral("Error in conversion process"), [this] { Host().ProcessChild(*this); });
}
