// The last names chosen in the main window's three file dialogs, kept in
// the store's "MainWindow" key as the strings "OpenDialog.FileName",
// "SaveGSDlg.FileName" and "SaveMIDIDlg.FileName", so the open dialog starts
// where the last file was opened, also after a restart. A missing value or
// one of another type reads as empty. GUI thread only.
#pragma once

#include <QString>

class TKuvoReg;

struct TDialogFileNames {
    QString OpenDialog;
    QString SaveGSDlg;
    QString SaveMIDIDlg;
};

TDialogFileNames ReadDialogFileNames(TKuvoReg& reg);
void WriteDialogFileNames(TKuvoReg& reg, const TDialogFileNames& names);
