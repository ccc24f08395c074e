#include "app/windows/gen_mdi_child.h"

#include <QMessageBox>

#include "app/ui/dialog.h"

int ModalYesNoCancel(QWidget* parent, const QString& caption, const QString& text) {
    const auto answer = QMessageBox::question(parent, caption, text,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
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
