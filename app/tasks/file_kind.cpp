/*
 * Decides how a path should be opened. The extension alone decides MIDI and GS. Any other file is
 * probed with a TWaveReader, whose audio kind is mapped onto a TFileKind code; Compressed is set
 * for non-PCM WAV data and for MPEG.
 */
#include "app/tasks/file_kind.h"

#include <cctype>
#include <string>

#include "app/ui/file_name_bytes.h"
#include "audio/file_wav.h"
#include "audio/wave_reader.h"
#include "engine/hfile.h"

namespace {

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool IsWaveKind(int32_t kind) { return kind == fkWave || kind == fkMPEG || kind == fkCDAudio; }

TFileKind GetFileKind(const QString& path) {
    TFileKind kind;
    const QByteArray name = FileNameBytes(path);
    hstring drive, directory, bareName, extension;
    split_path(hstring(name.constData()), drive, directory, bareName, extension);
    // The match is exact after upper-casing, so ".mid" and ".Mid" match but ".midi" does not.
    const std::string upper = upperCase(extension.to_ansi());
    if (upper == ".MID") {
        kind.Kind = fkMIDI;
        return kind;
    }
    if (upper == ".GS") {
        kind.Kind = fkGS;
        return kind;
    }
    TWaveReader reader;
    // A file the reader cannot identify gives the default kind: fkUnknown, with Compressed 0.
    if (!reader.Identify(name.constData())) return kind;
    switch (reader.Kind()) {
        case afWave:
            kind.Kind = fkWave;
            kind.Compressed = reader.WaveFile()->IsCompressed() ? 1 : 0;
            break;
        case afMPEG:
            kind.Kind = fkMPEG;
            kind.Compressed = 1;
            break;
        case afCDA: kind.Kind = fkCDAudio; break;
        case afNone: break;
    }
    reader.Close();
    return kind;
}
