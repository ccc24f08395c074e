/*
 * Reads and writes the three dialog names as strings under kMainWindowSection of the store, one
 * value per key.
 */
#include "app/shell/dialog_file_names.h"

#include <string>

#include "app/shell/main_window_section.h"
#include "app/store/kuvo_reg.h"

namespace {

const std::string kOpenDialog = "OpenDialog.FileName";
const std::string kSaveGSDlg = "SaveGSDlg.FileName";
const std::string kSaveMIDIDlg = "SaveMIDIDlg.FileName";

QString readMainWindowString(TKuvoReg& reg, const std::string& name) {
    // The stored bytes are taken as UTF-8, and toStdString writes them back as UTF-8.
    return QString::fromStdString(reg.ReadString(kMainWindowSection, name).value_or(std::string()));
}

}  // namespace

TDialogFileNames ReadDialogFileNames(TKuvoReg& reg) {
    TDialogFileNames names;
    names.OpenDialog = readMainWindowString(reg, kOpenDialog);
    names.SaveGSDlg = readMainWindowString(reg, kSaveGSDlg);
    names.SaveMIDIDlg = readMainWindowString(reg, kSaveMIDIDlg);
    return names;
}

void WriteDialogFileNames(TKuvoReg& reg, const TDialogFileNames& names) {
    // Every name is written, an empty one included.
    reg.WriteString(kMainWindowSection, kOpenDialog, names.OpenDialog.toStdString());
    reg.WriteString(kMainWindowSection, kSaveGSDlg, names.SaveGSDlg.toStdString());
    reg.WriteString(kMainWindowSection, kSaveMIDIDlg, names.SaveMIDIDlg.toStdString());
}
