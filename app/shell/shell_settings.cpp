/*
 * Moves the program's settings between the store and the running program. LoadSettings and
 * SaveSettings each open one KuvoRegSession on the same TKuvoReg and go through the main-window
 * placement, the recent and dialog file names, the options blob and, as the auto-save flags
 * decide, the recognition settings and tool-window states. Loading turns any failure into defaults
 * and clears loadPluginStates. Saving wraps each write in ui::guarded so that one failure does not
 * stop the next.
 */
#include "app/shell/shell_settings.h"

#include <cstdint>
#include <limits>

#include "app/shell/recent_files.h"
#include "app/store/algorithm_settings_store.h"
#include "app/store/gen_data.h"
#include "app/shell/main_window_section.h"
#include "app/store/kuvo_reg.h"
#include "app/store/plugin_store.h"
#include "app/ui/guard.h"
#include "engine/hmb.h"

namespace {

const std::string kOptions = "Options";
constexpr int32_t kOptionsBufferSize = 2048;

std::optional<WindowPlacement> readPlacement(TKuvoReg& reg) {
    // A placement written under another layout version is dropped whole rather than read field by
    // field.
    if (reg.ReadInteger(kMainWindowSection, "Version") != kPlacementVersion) return std::nullopt;
    const auto left = reg.ReadInteger(kMainWindowSection, "Left");
    const auto top = reg.ReadInteger(kMainWindowSection, "Top");
    const auto width = reg.ReadInteger(kMainWindowSection, "Width");
    const auto height = reg.ReadInteger(kMainWindowSection, "Height");
    // Every coordinate must be present and the size positive, since a zero width or height would
    // give an empty rectangle.
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    // A frame whose far edge lies past the integer range is no place at all
    // (the rectangle sums start and length before it takes the one off).
    const auto fits = [](int32_t start, int32_t length) {
        // For example, left 2147483000 with width 1000 sums to 2147484000, past the maximum of
        // 2147483647, so the placement is refused.
        return int64_t{start} + length <= std::numeric_limits<int32_t>::max();
    };
    if (!fits(*left, *width) || !fits(*top, *height)) return std::nullopt;
    WindowPlacement placement;
    placement.geometry = QRect(*left, *top, *width, *height);
    // Only a stored State of 2 counts as maximized; a missing or any other value leaves the window
    // normal.
    placement.maximized = reg.ReadInteger(kMainWindowSection, "State").value_or(0) == 2;
    return placement;
}

void writePlacement(TKuvoReg& reg, const WindowPlacement& placement) {
    // The version is written with the fields so that readPlacement can reject a layout it does not
    // know.
    reg.WriteInteger(kMainWindowSection, "Version", kPlacementVersion);
    reg.WriteInteger(kMainWindowSection, "Left", placement.geometry.x());
    reg.WriteInteger(kMainWindowSection, "Top", placement.geometry.y());
    reg.WriteInteger(kMainWindowSection, "Width", placement.geometry.width());
    reg.WriteInteger(kMainWindowSection, "Height", placement.geometry.height());
    reg.WriteInteger(kMainWindowSection, "State", placement.maximized ? 2 : 0);
}

}  // namespace

LoadedSettings LoadSettings(TKuvoReg& reg, wGenData& options, AlgorithmData& settings) {
    LoadedSettings loaded;
    wGenData stored;
    try {
        reg.SetProductKey();
        KuvoRegSession session(reg);
        if (const auto dir = reg.ReadString("", "Dir")) loaded.programDir = QString::fromStdString(*dir);
        // These fields are set before the options are read, so a later failure in the options
        // still leaves them in the result.
        loaded.placement = readPlacement(reg);
        loaded.recentFiles = ReadRecentFiles(reg);
        loaded.dialogFileNames = ReadDialogFileNames(reg);
        try {
            hmb buffer(kOptionsBufferSize);
            // An empty read counts as a missing key: the thrown text only reaches the inner catch,
            // which turns plugin-state loading off.
            if (reg.ReadBlob(kOptions, buffer) == 0) throw "The program's key is missing";
            stored.read(buffer);
            // Stored options of another version are ignored entirely, keeping the caller's
            // defaults, and plugin states still load.
            if (options.Block.Version == stored.Block.Version) {
                if (stored.Block.AutoSaveSettings) LoadAlgorithmSettings(reg, settings);
                if (stored.Block.AutoSaveOptions) {
                    options.TempDir = stored.TempDir;
                    options.Block = stored.Block;
                }
                // The two auto-save flags are taken from the store even when the rest of the
                // options are not, so switching auto-save off lasts to the next start.
                options.Block.AutoSaveOptions = stored.Block.AutoSaveOptions;
                options.Block.AutoSaveSettings = stored.Block.AutoSaveSettings;
            }
        } catch (...) {
            loaded.loadPluginStates = false;
        }
    } catch (...) {
        // A store that cannot be read at all: the defaults, as on a first run.
        loaded.loadPluginStates = false;
    }
    return loaded;
}

void LoadPluginStates(TKuvoReg& reg, TAllPluginDataIface& states) {
    ui::guarded(QStringLiteral("Error"), [&] {
        KuvoRegSession session(reg);
        states.LoadAll();
    });
}

void SaveSettings(TKuvoReg& reg, const wGenData& options, const AlgorithmData& settings,
                  TAllPluginDataIface& states, const WindowPlacement& placement,
                  const QStringList& recentFiles, const TDialogFileNames& dialogFileNames) {
    const QString caption = ui::defaultCaption();
    std::string failure;
    ui::guarded(caption, [&] {
        KuvoRegSession session(reg);
        // States are collected before the refusal check; a failure here shows under "Error" and
        // the save goes on.
        ui::guarded(QStringLiteral("Error"), [&] { states.CollectAll(); });
        // A store that may not be written is told once, not at every value.
        failure = session.WriteRefusal();
        // With a refusal nothing is written, and the message is shown only after the guarded block
        // has left the session.
        if (!failure.empty()) return;
        if (options.Block.AutoSaveSettings) ui::guarded(caption, [&] { SaveAlgorithmSettings(reg, settings); });
        wGenData written;
        // With option auto-save off, a default wGenData carrying only the two flags is written, so
        // the stored options fall back to defaults while the flags persist.
        if (options.Block.AutoSaveOptions) {
            ui::guarded(QStringLiteral("Error"), [&] { states.SaveAll(); });
            written = options;
        } else {
            written.Block.AutoSaveOptions = options.Block.AutoSaveOptions;
            written.Block.AutoSaveSettings = options.Block.AutoSaveSettings;
        }
        hmb buffer(kOptionsBufferSize);
        written.write(buffer);
        // Each write is guarded on its own, so a failing one shows its message and the following
        // writes still run.
        ui::guarded(caption, [&] { reg.WriteBlob(kOptions, buffer); });
        ui::guarded(caption, [&] { writePlacement(reg, placement); });
        ui::guarded(caption, [&] { WriteRecentFiles(reg, recentFiles); });
        ui::guarded(caption, [&] { WriteDialogFileNames(reg, dialogFileNames); });
        // A non-empty result from Commit is the one failure text shown below, once the session has
        // ended.
        failure = session.Commit();
    });
    if (!failure.empty()) ui::showMessage(caption, QString::fromStdString(failure));
}
