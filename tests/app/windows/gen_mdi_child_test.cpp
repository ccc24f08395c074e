/*
 * Checks the base document window: it starts saved with empty names, and when destroyed it enters
 * its file in the host's recent files only while saved. The tests also drive the AskToSave loop:
 * No allows the close, Cancel keeps the window, and Yes opens the host's save dialog, asking again
 * if the dialog is cancelled or the write fails. TestChild's Save takes the name always but marks
 * the window saved only when told to succeed.
 */
#include "app/windows/gen_mdi_child.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/windows/fake_child_host.h"

namespace {

// A document window whose Save succeeds or fails as the test says.
struct TestChild final : TGenMDIChild {
    TestChild(TChildHost& host, bool saves) : TGenMDIChild(host, ckMIDI), saves_(saves) {}
    bool Save(const QString& fileName) override {
        FileName = fileName;
        if (saves_) Saved = 1;
        return saves_;
    }
    bool saves_;
};

}  // namespace

TEST(GenMDIChild, StartsSavedWithEmptyNamesAndCarriesItsKindForTheMainWindow) {
    FakeChildHost host;
    auto child = std::make_unique<TGenMDIChild>(host, ckGS);
    EXPECT_EQ(child->Kind, ckGS);
    EXPECT_EQ(child->Saved, 1);
    EXPECT_TRUE(child->FileName.isEmpty());
    EXPECT_TRUE(child->DisplayName.isEmpty());
    // The base window's Save accepts any name and reports success.
    EXPECT_TRUE(child->Save(QStringLiteral("anything")));
}

TEST(GenMDIChild, ASavedDocumentEntersItsFileInTheRecentFilesAndAnUnsavedOneDoesNot) {
    FakeChildHost host;
    {
        TGenMDIChild saved(host, ckMIDI);
        saved.FileName = QStringLiteral("/music/song.mid");
        // Both windows are destroyed at the end of the block, but only the saved one adds its
        // name.
        TGenMDIChild unsaved(host, ckGS);
        unsaved.FileName = QStringLiteral("/music/result.gs");
        unsaved.Saved = 0;
    }
    EXPECT_EQ(host.recent, QStringList{QStringLiteral("/music/song.mid")});
}

TEST(GenMDIChild, AsksToSaveUnderItsDisplayNameAndClosesOnNo) {
    FakeChildHost host;
    {
        TestChild child(host, true);
        child.Saved = 0;
        child.DisplayName = QStringLiteral("Unsaved \"take.mid\" #1");
        host.answers = {ui::mrNo};
        // A No answer returns true, meaning the window may close unsaved.
        EXPECT_TRUE(child.AskToSave());
    }
    EXPECT_EQ(host.questions, QStringList{QStringLiteral("Unsaved File|Save Unsaved \"take.mid\" #1 ?")});
    EXPECT_EQ(host.saveDialogs, 0);
    EXPECT_TRUE(host.recent.isEmpty());
}

TEST(GenMDIChild, CancelKeepsTheWindowOpen) {
    FakeChildHost host;
    TestChild child(host, true);
    child.Saved = 0;
    host.answers = {ui::mrCancel};
    EXPECT_FALSE(child.AskToSave());
    EXPECT_EQ(host.questions.size(), 1);
}

TEST(GenMDIChild, YesWithACancelledSaveDialogAsksAgain) {
    FakeChildHost host;
    TestChild child(host, true);
    child.Saved = 0;
    // Yes opens the dialog, which fails because saveNames is empty, so the question comes again,
    // and Cancel then gives false. That makes two questions and one dialog.
    host.answers = {ui::mrYes, ui::mrCancel};
    EXPECT_FALSE(child.AskToSave());
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_EQ(host.saveDialogs, 1);
}

TEST(GenMDIChild, YesWithAFailedWriteAsksAgainAndASuccessfulSaveEntersTheNewName) {
    FakeChildHost host;
    {
        TestChild child(host, false);
        child.Saved = 0;
        host.answers = {ui::mrYes, ui::mrNo};
        // The write fails, so Saved stays 0, the question is asked again, and No lets the window
        // close without a recent entry.
        host.saveNames = {QStringLiteral("/full/disk.mid")};
        EXPECT_TRUE(child.AskToSave());
        EXPECT_EQ(host.questions.size(), 2);
    }
    EXPECT_TRUE(host.recent.isEmpty());
    {
        TestChild child(host, true);
        child.Saved = 0;
        host.answers = {ui::mrYes};
        // This save succeeds and sets Saved to 1, so the window's destruction enters the new name.
        host.saveNames = {QStringLiteral("/music/kept.mid")};
        EXPECT_TRUE(child.AskToSave());
    }
    EXPECT_EQ(host.recent, QStringList{QStringLiteral("/music/kept.mid")});
}
