#include "app/ui/file_name_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct NameCase {
    const char* what;
    QByteArray bytes;
    QString shown;
};

}  // namespace

TEST(FileNameBytes, EveryByteOfANameComesBackAndValidTextIsItsUtf8) {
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
        EXPECT_EQ(FileNameBytes(name), c.bytes) << c.what;
        EXPECT_EQ(ShownFileName(name), c.shown) << c.what;
    }
    // Valid text, a character outside the first plane included, is its UTF-8.
    const QString text = QStringLiteral("/m\u00fcsik/\U0001F3B5 \u00e9.wav");
    EXPECT_EQ(FileNameBytes(text), text.toUtf8());
    EXPECT_EQ(FileNameFromBytes(text.toUtf8()), text);
    EXPECT_EQ(ShownFileName(text), text);
}

TEST(FileNameBytes, ANameThatIsNotUtf8NamesItsFile) {
    QTemporaryDir folder;
    const QByteArray file = QFile::encodeName(folder.path()) + "/caf\xe9.mid";
    std::FILE* written = std::fopen(file.constData(), "wb");
    ASSERT_NE(written, nullptr);
    std::fclose(written);
    const QString name = FileNameFromBytes(file);
    EXPECT_TRUE(NamesRegularFile(name));
    EXPECT_TRUE(NamesAnything(name));
    EXPECT_FALSE(NamesRegularFile(folder.path()));
    EXPECT_TRUE(NamesAnything(folder.path()));
    EXPECT_FALSE(NamesAnything(FileNameFromBytes(QFile::encodeName(folder.path()) + "/caf\xc3\xa9.mid")));
    EXPECT_FALSE(NamesAnything(QString()));
}

TEST(FileNameBytes, ARelativeNameIsMadeAbsoluteWithEveryByteOfItAndOfTheFolder) {
    QTemporaryDir base;
    const QByteArray folder = QFile::encodeName(base.path()) + "/s\xe9" "ance";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QString before = QDir::currentPath();
    ASSERT_EQ(::chdir(folder.constData()), 0);
    EXPECT_EQ(FileNameBytes(AbsoluteFileName(FileNameFromBytes("./take/../caf\xe9.mid"))), folder + "/caf\xe9.mid");
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(FileNameBytes(AbsoluteFileName(FileNameFromBytes("/m/./a/../caf\xe9.mid"))), QByteArray("/m/caf\xe9.mid"));
    EXPECT_EQ(AbsoluteFileName(QString()), QString());
}
