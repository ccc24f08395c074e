// Save as onto a name with a link standing at it, through the save dialog
// and the document window's save: the dialog asks before it replaces the
// file the link names, as for any existing file, and the save writes that
// file and keeps the link; a link that may not be followed asks nothing
// and fails the save with its message, changing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/shell/file_dialogs.h"
#include "app/ui/file_name_bytes.h"
#include "app/windows/fake_child_host.h"
#include "app/windows/gs_child.h"
#include "app/windows/gs_document.h"
#include "save_dialog_user.h"
#include "support/linked_names.h"
#include "support/temp_dir.h"
#include "tests/app/ui/message_log.h"
#include "tests/app/ui/qt_text.h"

namespace {

namespace fs = std::filesystem;

class LinkedSave : public ::testing::TestWithParam<testsig::LinkedNameCase> {};

TEST_P(LinkedSave, AsksBeforeItReplacesTheFileTheLinkNamesAndWritesThrough) {
    const testsig::LinkedNameCase& c = GetParam();
    testsig::TempDir dir;
    const std::vector<uint8_t> earlier = {'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'f', 'i', 'l', 'e'};
    const testsig::LinkedName linked(c, dir.path(), "take.gs", earlier);
    if (!linked.made()) GTEST_SKIP() << "a link of another user's needs root";
    const bool replaces = fs::exists(fs::symlink_status(linked.target()));
    FakeChildHost host;
    MessageLog messages;
    TGSChild child(host, QStringLiteral("take"), MakeGS(300, 441, 7));
    testsig::TempDir plain;
    ASSERT_EQ(child.Data().save(plain.file("take.gs").c_str()), 0);

    SaveDialogUser user({QMessageBox::Yes});
    const QString chosen = RunFileDialog(nullptr, SaveGSDlgRequest(FileNameFromBytes(QByteArray::fromStdString(linked.name()))));
    ASSERT_EQ(FileNameBytes(chosen).toStdString(), linked.name());
    ASSERT_EQ(user.questions.size(), replaces && c.written ? 1u : 0u);
    if (!user.questions.empty()) {
        EXPECT_EQ(user.questions[0].text, QStringLiteral("take.gs already exists.\nDo you want to replace it?"));
    }
    EXPECT_EQ(child.Save(chosen), c.written);

    EXPECT_EQ(child.Saved, c.written ? 1 : 0);
    if (c.written) {
        EXPECT_TRUE(messages.shown.empty());
    } else {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, QStringLiteral("Error writing GS file"));
        EXPECT_EQ(messages.shown[0].second, QStringLiteral("GS writing failed"));
    }
    linked.expect_after(testsig::read_bytes(plain.file("take.gs")));
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedSave, ::testing::ValuesIn(testsig::linked_name_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
