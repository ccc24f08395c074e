/*
 * Checks the file-system questions (regular file, folder, anything at all) and absolute-name
 * making against names given as raw bytes that need not be valid UTF-8. It creates real files and
 * folders in a temporary folder, turns their byte names into QStrings with FileNameFromBytes and,
 * for absolute names, back into bytes with FileNameBytes.
 */
#include "app/shell/file_system_questions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ui/file_name_bytes.h"
#include "support/temp_dir.h"

namespace {

// The folder's path as raw bytes, so a test can append name bytes to it.
QByteArray bytesOf(const testsig::TempDir& dir) { return QByteArray::fromStdString(dir.path().string()); }

}  // namespace

TEST(FileSystemQuestions, ANameThatIsNotUtf8NamesItsFile) {
    testsig::TempDir folder;
    const QByteArray file = bytesOf(folder) + "/caf\xe9.mid";
    std::FILE* written = std::fopen(file.constData(), "wb");
    ASSERT_NE(written, nullptr);
    std::fclose(written);
    const QString name = FileNameFromBytes(file);
    EXPECT_TRUE(NamesRegularFile(name));
    EXPECT_TRUE(NamesAnything(name));
    EXPECT_FALSE(NamesFolder(name));
    const QString folderName = FileNameFromBytes(bytesOf(folder));
    EXPECT_FALSE(NamesRegularFile(folderName));
    EXPECT_TRUE(NamesAnything(folderName));
    EXPECT_TRUE(NamesFolder(folderName));
    // A name whose bytes differ from the written file's must name nothing, even though it differs
    // only in how the last letter is spelled.
    EXPECT_FALSE(NamesAnything(FileNameFromBytes(bytesOf(folder) + "/caf\xc3\xa9.mid")));
    EXPECT_FALSE(NamesAnything(QString()));
}

TEST(FileSystemQuestions, ARelativeNameIsMadeAbsoluteWithEveryByteOfItAndOfTheFolder) {
    testsig::TempDir base;
    const QByteArray folder = bytesOf(base) + "/s\xe9" "ance";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QString before = QDir::currentPath();
    ASSERT_EQ(::chdir(folder.constData()), 0);
    // The relative name is resolved against the current folder: its dot and dot-dot parts
    // collapse, and every byte of both the folder and the name is kept.
    EXPECT_EQ(FileNameBytes(AbsoluteFileName(FileNameFromBytes("./take/../caf\xe9.mid"))), folder + "/caf\xe9.mid");
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(FileNameBytes(AbsoluteFileName(FileNameFromBytes("/m/./a/../caf\xe9.mid"))), QByteArray("/m/caf\xe9.mid"));
    EXPECT_EQ(AbsoluteFileName(QString()), QString());
}
