// What the GS and the MIDI window do alike with their documents, held once
// for both kinds: the names of an unsaved result, the staged Save with the
// kind's texts, and the question before an unsaved result closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/player/kuvo_play.h"
#include "app/store/gen_data.h"
#include "app/ui/fit_path.h"
#include "app/windows/fake_child_host.h"
#include "app/windows/gs_child.h"
#include "app/windows/gs_document.h"
#include "app/windows/midi_child.h"
#include "support/doubles/virtual_midi_services.h"
#include "support/file_size_limit.h"
#include "support/staging_leftover.h"
#include "support/temp_dir.h"
#include "tests/app/ui/message_log.h"
#include "tests/app/ui/qt_text.h"

namespace {

// Copies the in-memory image into a vector so it compares directly with what testsig::read_bytes
// returns for a file.
std::vector<uint8_t> Bytes(hmb& image) { return std::vector<uint8_t>(image.buf(), image.buf() + image.size()); }

// GS windows over 300 frames of pitch data.
class GSKind {
public:
    using Child = TGSChild;
    static constexpr const char* kExtension = ".gs";
    static constexpr const char* kErrorCaption = "Error writing GS file";
    static constexpr const char* kFailureText = "GS writing failed";
    // Returns a reference into the shared settings, so a test can switch the question before
    // closing off and the fixture can switch it back on.
    static uint8_t& AskSave() { return GetGenData().Block.AskSaveGs; }

    Child* Result(TChildHost& host, const QString& sourceName) {
        // The caller owns the new window: Result wraps it in a unique_ptr, and some tests hold it
        // in a QPointer and let close delete it.
        return new TGSChild(host, sourceName, MakeGS(300, 441, 7));
    }
    // A smaller document of the kind, written to `path`.
    static void WriteEarlier(const std::string& path) { ASSERT_EQ(MakeGS(10, 441, 5)->save(path.c_str()), 0); }
    // The file the window's document makes, written beside as `path`.
    static std::vector<uint8_t> Expected(Child& child, const std::string& path) {
        // The expected bytes come from the document's own save into a separate file, so a window's
        // Save must produce exactly what the document writer produces.
        EXPECT_EQ(child.Data().save(path.c_str()), 0);
        return testsig::read_bytes(path);
    }
};

// MIDI windows with the shared player over virtual devices.
class MidiKind {
public:
    using Child = TMIDIChild;
    static constexpr const char* kExtension = ".mid";
    static constexpr const char* kErrorCaption = "Error writing MIDI file";
    static constexpr const char* kFailureText = "MIDI write failed.";
    static uint8_t& AskSave() { return GetGenData().Block.AskSaveMidi; }

    // A one-note document whose data moves into the window together with the player, registry,
    // device services and flags kept in this object.
    Child* Result(TChildHost& host, const QString& sourceName) {
        auto data = std::make_unique<hmid>();
        data->delta(1, 0);
        data->note_on(1, 1, 60, 100);
        data->delta(1, 240);
        data->note_off(1, 1, 60);
        return new TMIDIChild(host, MidiChildServices{player_, windows_, devices_.services(), flags_}, sourceName,
                              std::move(data));
    }
    // Forty notes, so this file's bytes can be told apart from the one-note result when a test
    // checks whether it was overwritten.
    static void WriteEarlier(const std::string& path) {
        auto data = std::make_unique<hmid>();
        for (int note = 0; note < 40; ++note) {
            data->delta(1, 0);
            data->note_on(1, 1, 40 + note, 100);
            data->delta(1, 120);
            data->note_off(1, 1, 40 + note);
        }
        ASSERT_EQ(data->save(path.c_str()), 0);
    }
    // For MIDI, the window's in-memory image is the expected file, so the path is not used and
    // nothing is written.
    static std::vector<uint8_t> Expected(Child& child, const std::string&) { return Bytes(child.Data().image()); }

private:
    // The declaration order matters: ticker_ is built from windows_, and player_ is built from the
    // device services and ticker_, so each must come after what it uses.
    VirtualMidiServices devices_{{"Virtual MIDI Output"}, 10000};
    ui::WindowRegistry windows_;
    TKuvoPlay ticker_{windows_};
    KuvoMidiOut player_{devices_.services(), ticker_};
    ShellFlags flags_;
};

template <class Kind>
class DocumentSaveTest : public ::testing::Test {
protected:
    // AskSave is shared global state, and one test turns it off, so it is set on before each test
    // and again after.
    void SetUp() override { Kind::AskSave() = 1; }
    void TearDown() override { Kind::AskSave() = 1; }

    std::unique_ptr<typename Kind::Child> Result() {
        return std::unique_ptr<typename Kind::Child>(kind_.Result(host_, QStringLiteral("take")));
    }
    // A path inside the test's temporary folder with the kind's own extension, such as "result.gs"
    // or "result.mid".
    std::string Named(const char* stem) const { return dir_.file(std::string(stem) + Kind::kExtension); }

    // Result passes host_ to each new window, so the host records that window's questions, recent
    // files and saves.
    Kind kind_;
    FakeChildHost host_;
    testsig::TempDir dir_;
    MessageLog messages_;
};

using Kinds = ::testing::Types<GSKind, MidiKind>;
TYPED_TEST_SUITE(DocumentSaveTest, Kinds);

TYPED_TEST(DocumentSaveTest, AResultIsUnsavedAndNumberedInItsCaption) {
    auto first = this->Result();
    auto second = this->Result();
    EXPECT_EQ(first->Saved, 0);
    EXPECT_EQ(first->FileName, QStringLiteral("take") + QString::fromLatin1(TypeParam::kExtension));
    const QString prefix =
        QStringLiteral("Unsaved \"take") + QString::fromLatin1(TypeParam::kExtension) + QStringLiteral("\" #");
    ASSERT_TRUE(first->DisplayName.startsWith(prefix)) << first->DisplayName.toStdString();
    ASSERT_TRUE(second->DisplayName.startsWith(prefix));
    // The number after '#' comes from a counter that each new result advances, so two results made
    // in a row differ by exactly one.
    EXPECT_EQ(second->DisplayName.mid(prefix.size()).toInt(), first->DisplayName.mid(prefix.size()).toInt() + 1);
    EXPECT_EQ(first->windowTitle(), first->DisplayName);
}

TYPED_TEST(DocumentSaveTest, ASaveWritesTheDocumentAndTakesTheNewName) {
    const std::string path = this->Named("result");
    {
        auto child = this->Result();
        EXPECT_TRUE(child->Save(q(path)));
        EXPECT_EQ(child->Saved, 1);
        EXPECT_EQ(child->FileName, q(path));
        EXPECT_EQ(child->windowTitle(), q(path));
        EXPECT_TRUE(this->messages_.shown.empty());
        // Expected writes a separate "expected" file for GS, which is why it runs only after the
        // saved file is read.
        EXPECT_EQ(testsig::read_bytes(path), TypeParam::Expected(*child, this->Named("expected")));
    }
    // The recent entry appears only once the saved window is destroyed at the end of the block
    // above.
    EXPECT_EQ(this->host_.recent, QStringList{q(path)});
}

TYPED_TEST(DocumentSaveTest, ASaveThatCannotFinishKeepsTheEarlierFileWholeAndSaysSo) {
    const std::string path = this->Named("kept");
    TypeParam::WriteEarlier(path);
    const auto before = testsig::read_bytes(path);
    auto child = this->Result();
    {
        // The argument is worked out before the limit exists, so writing the expected file is not
        // capped. Half its size then makes the real save fail part way: for example, a 1000-byte
        // document meets a 500-byte cap.
        testsig::ScopedFileSizeLimit limit(TypeParam::Expected(*child, this->Named("expected")).size() / 2);
        EXPECT_FALSE(child->Save(q(path)));
    }
    // The failed save must leave the earlier file's bytes untouched.
    EXPECT_EQ(testsig::read_bytes(path), before);
    // A set holds each name at most once, so a count of 1 means the kept file is still there under
    // its own name.
    EXPECT_EQ(this->dir_.entries().count("kept" + std::string(TypeParam::kExtension)), 1u);
    ASSERT_EQ(this->messages_.shown.size(), 1u);
    EXPECT_EQ(this->messages_.shown[0].first, QString::fromLatin1(TypeParam::kErrorCaption));
    EXPECT_EQ(this->messages_.shown[0].second, QString::fromLatin1(TypeParam::kFailureText));
    // Unsaved under the name it was asked to take; the question still names the result.
    EXPECT_EQ(child->Saved, 0);
    // The window takes the new name even though the write failed, so a later Save As starts from
    // it. Saved stays 0, so the close question still comes.
    EXPECT_EQ(child->FileName, q(path));
    EXPECT_EQ(child->windowTitle(), q(path));
    EXPECT_TRUE(child->DisplayName.startsWith(QStringLiteral("Unsaved \"")));
}

// A save of the file that was killed part way left its staging folder; the
// next save of it writes the file and takes the folder away.
TYPED_TEST(DocumentSaveTest, ASaveClearsWhatAKilledSaveOfTheSameFileLeft) {
    const std::string path = this->Named("kept");
    TypeParam::WriteEarlier(path);
    const auto before = testsig::read_bytes(path);
    // Leaves a staging leftover holding the first half of the earlier file's bytes.
    testsig::make_staging_leftover(path, std::vector<uint8_t>(before.begin(), before.begin() + before.size() / 2));
    auto child = this->Result();
    EXPECT_TRUE(child->Save(q(path)));
    const std::string kept = "kept" + std::string(TypeParam::kExtension);
    // Checked before Expected runs, because for GS Expected adds a file to the folder. Exactly one
    // entry means the leftover's folder is gone.
    EXPECT_EQ(this->dir_.entries(), (std::set<std::string>{kept}));
    EXPECT_EQ(testsig::read_bytes(path), TypeParam::Expected(*child, this->Named("expected")));
    EXPECT_TRUE(this->messages_.shown.empty());
}

TYPED_TEST(DocumentSaveTest, ASaveIntoAFolderThatCannotTakeItSaysSo) {
    auto child = this->Result();
    // The "missing" folder does not exist, so the write cannot start.
    EXPECT_FALSE(child->Save(q(this->dir_.file("missing/take") + TypeParam::kExtension)));
    ASSERT_EQ(this->messages_.shown.size(), 1u);
    EXPECT_EQ(this->messages_.shown[0].second, QString::fromLatin1(TypeParam::kFailureText));
    EXPECT_EQ(child->Saved, 0);
}

TYPED_TEST(DocumentSaveTest, ClosingAnUnsavedResultAsksUnderItsDisplayNameEvenAfterAFailedSave) {
    // Held by QPointer because a close that goes ahead deletes the window later, and the pointer
    // then becomes null instead of dangling.
    QPointer<typename TypeParam::Child> child(this->kind_.Result(this->host_, QStringLiteral("take")));
    EXPECT_FALSE(child->Save(q(this->dir_.file("missing/take") + TypeParam::kExtension)));
    // A Cancel answer makes close refuse, leaving the window open for the second attempt.
    this->host_.answers = {ui::mrCancel};
    EXPECT_FALSE(child->close());
    ASSERT_EQ(this->host_.questions.size(), 1);
    // The host records each question as caption, '|', then text.
    EXPECT_EQ(this->host_.questions[0],
              QStringLiteral("Unsaved File|Save ") + child->DisplayName + QStringLiteral(" ?"));
    this->host_.answers = {ui::mrNo};
    EXPECT_TRUE(child->close());
    // The window's deletion is deferred, so the test runs deferred deletes before checking that
    // the pointer has cleared.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
    // The window closed unsaved, so no recent entry is made.
    EXPECT_TRUE(this->host_.recent.isEmpty());
}

// A long name is cut in its middle where it is listed or asked about, so its
// end with the extension still tells which window is meant; the caption
// itself keeps it whole (the frame cuts it to its own width).
TYPED_TEST(DocumentSaveTest, ALongNameIsAskedAboutAndListedWithItsEndAndExtension) {
    const QString ext = QString::fromLatin1(TypeParam::kExtension);
    // A path of 7 + 250 characters, far over the width a listed name may take.
    const QString source = QStringLiteral("/music/") + QString(125, QLatin1Char('a')) + QString(125, QLatin1Char('z'));
    QPointer<typename TypeParam::Child> child(this->kind_.Result(this->host_, source));
    // 24 + 3 + (23 − extension length) + extension length always comes to 50. For ".gs" that is 24
    // + 3 + 20 + 3, and for ".mid" it is 24 + 3 + 19 + 4.
    const QString cut = QString(24, QLatin1Char('a')) + QStringLiteral("...") + QString(23 - ext.size(), QLatin1Char('z')) + ext;
    ASSERT_EQ(cut.size(), kShownNameWidth);
    // Everything from the last '#' to the end, so '#' and the window's number are included.
    const QString number = child->DisplayName.mid(child->DisplayName.lastIndexOf(QLatin1Char('#')));
    // The window title keeps the whole source name.
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Unsaved \"") + source + ext + QStringLiteral("\" ") + number);
    EXPECT_EQ(child->ListedCaption(), QStringLiteral("Unsaved \"") + cut + QStringLiteral("\" ") + number);
    this->host_.answers = {ui::mrCancel};
    EXPECT_FALSE(child->close());
    ASSERT_EQ(this->host_.questions.size(), 1);
    EXPECT_EQ(this->host_.questions[0],
              QStringLiteral("Unsaved File|Save Unsaved \"") + cut + QStringLiteral("\" ") + number + QStringLiteral(" ?"));
    // Saved under another long name, the window lists that one.
    const QString saved = q(this->dir_.file(std::string(250, 'b') + TypeParam::kExtension));
    ASSERT_TRUE(child->Save(saved));
    EXPECT_EQ(child->windowTitle(), saved);
    // Once saved, the listed caption is just the fitted path, with no "Unsaved" wrapper.
    EXPECT_EQ(child->ListedCaption(), FitPathKeepingItsEnd(saved, kShownNameWidth));
    EXPECT_TRUE(child->ListedCaption().endsWith(QStringLiteral("bbb") + ext));
    this->host_.answers = {ui::mrNo};
    EXPECT_TRUE(child->close());
    // Runs the deferred delete so the window is gone before the fixture's host and kind are
    // destroyed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TYPED_TEST(DocumentSaveTest, WithTheOptionOffAnUnsavedResultClosesWithoutAsking) {
    // With the option off, close must go ahead without calling AskYesNoCancel.
    TypeParam::AskSave() = 0;
    QPointer<typename TypeParam::Child> child(this->kind_.Result(this->host_, QStringLiteral("take")));
    EXPECT_TRUE(child->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(this->host_.questions.isEmpty());
}

}  // namespace
