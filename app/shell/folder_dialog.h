// The dialog choosing a folder: Qt's own, showing folders only, with its
// button for making a new folder. The options dialog asks through a chooser
// handed in with its services, so tests answer without a modal dialog.
// GUI thread only.
#pragma once

#include <QString>

class QWidget;

// Runs the dialog modal over `parent`, starting at `folder`; the chosen
// folder, or empty when cancelled.
QString RunFolderDialog(QWidget* parent, const QString& caption, const QString& folder);
