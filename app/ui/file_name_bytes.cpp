#include "app/ui/file_name_bytes.h"

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

bool isKeptByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when the
// byte there starts none: overlong forms, surrogates and code points past
// U+10FFFF are not valid, so every byte of them is kept on its own.
int validSequenceAt(const QByteArray& bytes, qsizetype at, char32_t& code) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    int length = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString FileNameFromBytes(const QByteArray& name) {
    QString text;
    text.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        char32_t code = 0;
        const int length = validSequenceAt(name, at, code);
        if (length == 0) {
            text.append(QChar(static_cast<char16_t>(kKeptByteBase + static_cast<unsigned char>(name[at]))));
            ++at;
        } else {
            // The UTF-16 units themselves: Qt's own conversions take a lone
            // U+FEFF for a byte-order mark and drop it.
            if (QChar::requiresSurrogates(code)) {
                text.append(QChar(QChar::highSurrogate(code)));
                text.append(QChar(QChar::lowSurrogate(code)));
            } else {
                text.append(QChar(static_cast<char16_t>(code)));
            }
            at += length;
        }
    }
    return text;
}

QByteArray FileNameBytes(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart) bytes.append(QStringView(name).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (!isKeptByte(unit)) continue;
        // A kept byte is a lone low surrogate: no high surrogate before it.
        if (i > 0 && name[i - 1].isHighSurrogate()) continue;
        flushRun(i);
        bytes.append(static_cast<char>(unit - kKeptByteBase));
        runStart = i + 1;
    }
    flushRun(name.size());
    return bytes;
}

QStringList FileNamesFromArguments(int argc, const char* const* argv) {
    QStringList names;
    for (int i = 1; i < argc; ++i) names << FileNameFromBytes(QByteArray(argv[i]));
    return names;
}

QString ShownFileName(const QString& name) {
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (isKeptByte(shown[i].unicode()) && !(i > 0 && shown[i - 1].isHighSurrogate())) shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}
