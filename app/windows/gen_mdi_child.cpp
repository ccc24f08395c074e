#include "app/windows/gen_mdi_child.h"

#include "app/ui/dialog.h"
#include "app/ui/message_box.h"

int ModalYesNoCancel(QWidget* parent, const QString& caption, const QString& text) {
    ui::MessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                       parent);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) return ui::mrYes;
    if (answer == QMessageBox::No) return ui::mrNo;
    return ui::mrCancel;
}

TGenMDIChild::TGenMDIChild(TChildHost& host, TMDIChildKind kind, QWidget* parent)
    : ui::Form(parent), Kind(kind), host_(host) {}

TGenMDIChild::~TGenMDIChild() {
    if (Saved != 0) host_.AddToRecentFiles(FileName);
}

bool TGenMDIChild::Save(const QString&) { return true; }

bool TGenMDIChild::AskToSave() {
    for (;;) {
        const int answer = host_.AskYesNoCancel(QStringLiteral("Unsaved File"),
                                                QStringLiteral("Save ") + DisplayName + QStringLiteral(" ?"));
        if (answer == ui::mrCancel) return false;
        if (answer == ui::mrNo) return true;
        if (host_.SaveChildAs(*this)) return true;
    }
}
