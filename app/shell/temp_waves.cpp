#include "app/shell/temp_waves.h"

#include <QString>

#include "app/shell/program_folders.h"
#include "app/store/gen_data.h"
#include "engine/hfile.h"

void RemoveTemporaryWaves(const wGenData& applied) {
    QString folder;
    try {
        folder = TempDirFor(QString::fromLocal8Bit(applied.TempDir.c_str()));
    } catch (...) {
        return;
    }
    // The engine deletes in its own temporary folder. Applying the options
    // put this folder there already; stating it again keeps a start whose
    // options failed to apply from deleting in the current folder.
    set_temp_dir(hstring(folder.toLocal8Bit().constData()));
    remove_temp_files("w_", "wav");
}
