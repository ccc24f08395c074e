/*
 * Checks that FileNameFromBytes and FileNameBytes carry any byte sequence of a file name to a
 * QString and back unchanged, while ShownFileName gives the text for display: valid UTF-8 as its
 * characters, and each byte that does not decode as U+FFFD. The first test takes labelled cases,
 * the second every sequence of one to three bytes, and the third byte-order marks at each place in
 * a name.
 */
#include "app/ui/file_name_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// One case: a label printed on failure, the raw bytes of a name and the text ShownFileName should
// give for them.
struct NameCase {
    const char* what;
    QByteArray bytes;
    QString shown;
};

}  // namespace

TEST(FileNameBytes, EveryByteOfANameComesBackAndValidTextIsItsUtf8) {
    // Going by the expected texts, each byte that does not decode shows as one U+FFFD: the
    // two-byte overlong slash gives two, the four bytes past U+10FFFF give four, the lone 0xFF
    // gives one.
    const NameCase cases[] = {
        {"plain ASCII", QByteArray("/music/take.mid"), QStringLiteral("/music/take.mid")},
        {"UTF-8", QByteArray("/music/caf\xc3\xa9.mid"), QStringLiteral("/music/caf\u00e9.mid")},
        {"a four-byte character", QByteArray("/\xf0\x9f\x8e\xb5.gs"), QStringLiteral("/\U0001F3B5.gs")},
        {"Latin-1", QByteArray("caf\xe9.mid"), QStringLiteral("caf\uFFFD.mid")},
        {"a lead byte cut short at the end", QByteArray("a\xc3"), QStringLiteral("a\uFFFD")},
        {"an overlong slash", QByteArray("a\xc0\xaf" "b"), QStringLiteral("a\uFFFD\uFFFDb")},
        {"an encoded surrogate", QByteArray("\xed\xb3\xa9"), QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {"past U+10FFFF", QByteArray("\xf4\x90\x80\x80"), QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")},
        {"a lone continuation byte", QByteArray("\x80x"), QStringLiteral("\uFFFDx")},
        {"the byte 0xFF", QByteArray("\xff"), QStringLiteral("\uFFFD")},
    };
    for (const NameCase& c : cases) {
        const QString name = FileNameFromBytes(c.bytes);
        // The bytes must come back exactly, so the QString has to keep which bytes were invalid
        // and not only their replacement; two names that differ only in invalid bytes would
        // otherwise fall together.
        EXPECT_EQ(FileNameBytes(name), c.bytes) << c.what;
        // The same name that round-trips at 33 is shown with U+FFFD wherever it holds a kept byte.
        EXPECT_EQ(ShownFileName(name), c.shown) << c.what;
    }
    // Valid text, a character outside the first plane included, is its UTF-8.
    const QString text = QStringLiteral("/m\u00fcsik/\U0001F3B5 \u00e9.wav");
    // For valid text both directions are plain UTF-8, so a name typed as text reaches the file
    // system as toUtf8 gives it.
    EXPECT_EQ(FileNameBytes(text), text.toUtf8());
    EXPECT_EQ(FileNameFromBytes(text.toUtf8()), text);
    EXPECT_EQ(ShownFileName(text), text);
}

// Every sequence of one to three bytes: each lead, each continuation, each
// cut-short and each overlong form, every character of the first plane and
// every byte-order mark among them: 16.8 million names.
TEST(FileNameBytes, EverySequenceOfOneToThreeBytesComesBackAsItsBytes) {
    QByteArray bytes;
    // Counts every mismatch; only the first five are reported, so that a broken mapping does not
    // print millions of failures.
    int wrong = 0;
    const auto walk = [&](int length) {
        bytes.resize(length);
        // 2 to the power of 8 × length: 256, 65536 and 16777216 values; for length 3, 1u << 24
        // still fits the 32-bit value.
        const uint32_t end = 1u << (8 * length);
        for (uint32_t value = 0; value < end; ++value) {
            // Writes `value` big-endian: with length 3 the value 0x010203 gives the bytes 01 02
            // 03.
            for (int i = 0; i < length; ++i) bytes[i] = static_cast<char>(value >> (8 * (length - 1 - i)));
            // `++wrong` runs only on a mismatch, since && stops at a matching pair.
            if (FileNameBytes(FileNameFromBytes(bytes)) != bytes && ++wrong <= 5)
                ADD_FAILURE() << "the bytes " << bytes.toHex(' ').constData() << " come back otherwise";
        }
    };
    for (int length = 1; length <= 3; ++length) walk(length);
    // Also catches mismatches past the five reported above.
    EXPECT_EQ(wrong, 0);
}

TEST(FileNameBytes, ByteOrderMarksAnywhereInANameAreCharactersOfIt) {
    const struct {
        const char* what;
        QByteArray mark;
        QChar character;
    } marks[] = {
        {"U+FEFF", QByteArray("\xef\xbb\xbf"), QChar(0xFEFF)},
        {"U+FFFE", QByteArray("\xef\xbf\xbe"), QChar(0xFFFE)},
    };
    for (const auto& m : marks) {
        // The mark at the start, in the middle, at the end, twice and alone; a leading mark must
        // not be taken for an encoding mark and dropped.
        const QByteArray names[] = {m.mark + "song.mid", "so" + m.mark + "ng.mid", "song.mid" + m.mark,
                                    m.mark + m.mark, m.mark};
        for (const QByteArray& bytes : names) {
            const QString name = FileNameFromBytes(bytes);
            EXPECT_EQ(name.count(m.character), bytes.count(m.mark)) << m.what << " in " << bytes.toHex(' ').constData();
            // Each three-byte mark becomes one QChar: "so", the mark and "ng.mid" are 11 bytes and
            // give 9 characters.
            EXPECT_EQ(name.size(), bytes.size() - 2 * bytes.count(m.mark)) << m.what;
            EXPECT_EQ(FileNameBytes(name), bytes) << m.what << " in " << bytes.toHex(' ').constData();
            // A name with marks is valid text, so it is shown unchanged.
            EXPECT_EQ(ShownFileName(name), name) << m.what;
        }
    }
}
