// Reading the program's settings from its store at start and writing them at
// close: the options ("Options" with its Size), the recognition settings
// ("Settings", only while their auto-saving is on), the tool-window states and
// the main window's placement, recent files and last dialog file names
// (sub-key "MainWindow").
//
// Reading never reports: a value that cannot be read leaves the defaults and
// keeps the tool-window states from loading this run. Writing never throws:
// each failure is shown in a message box and the close goes on; the file is
// written once, whole, at the end. A store that may not be written at all
// (unreadable, or not locked) is one message box and no writing. GUI thread.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/shell/dialog_file_names.h"

class TKuvoReg;
class TAllPluginDataIface;
class wGenData;
struct AlgorithmData;

// The form storage's layout version of "MainWindow".
constexpr int32_t kPlacementVersion = 26;

struct WindowPlacement {
    QRect geometry;  // position of the frame, size of the client
    bool maximized = false;
};

struct LoadedSettings {
    bool loadPluginStates = true;
    std::optional<QString> programDir;  // "Dir" when stored
    std::optional<WindowPlacement> placement;
    QStringList recentFiles;  // the newest first; empty when missing or damaged
    TDialogFileNames dialogFileNames;
};

LoadedSettings LoadSettings(TKuvoReg& reg, wGenData& options, AlgorithmData& settings);
// The tool-window states (only when the options could be read); a failure
// is shown under "Error".
void LoadPluginStates(TKuvoReg& reg, TAllPluginDataIface& states);
void SaveSettings(TKuvoReg& reg, const wGenData& options, const AlgorithmData& settings,
                  TAllPluginDataIface& states, const WindowPlacement& placement,
                  const QStringList& recentFiles = {}, const TDialogFileNames& dialogFileNames = {});
