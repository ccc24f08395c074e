// One main window over a fresh configuration folder, a fresh store and
// virtual devices, with every dialog answered by the test; and the small
// audio files the main window's tests open.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <vector>

#include "app/shell/file_dialogs.h"
#include "app/player/kuvo_midi_out.h"
#include "app/player/kuvo_play.h"
#include "app/shell/main_form.h"
#include "app/windows/shell_flags.h"
#include "app/store/shell_globals.h"
#include "app/tools/equa_form.h"
#include "app/tools/wave_rec_form.h"
#include "app/ui/dialog.h"
#include "app/ui/form.h"
#include "app/windows/wave_child.h"
#include "audio/wave_reader.h"
#include "platform/virtual/virtual_wave_in.h"
#include "platform/virtual/virtual_wave_out.h"
#include "support/doubles/failing_wave_devices.h"
#include "support/doubles/virtual_midi_services.h"
#include "support/signals.h"
#include "support/wave_file.h"

// One main window over a fresh configuration folder and virtual devices.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (config.path() + "/cache").toLocal8Bit());
        GetGenData() = wGenData();
        midiOut = std::make_unique<KuvoMidiOut>(devices.services(), ticker);
        makeForm();
    }
    // A main window over the same store, as at a new start.
    void makeForm() {
        MainFormServices services{
            *midiOut,
            [this](int context) { helpContexts.push_back(context); },
            [this] { helpContexts.push_back(0); },
            [this] { ++aboutShown; },
            [this](const QString& path) { opened.push_back(path); },
            [] {},
            [this] { return recorder.get(); },
            [this] { return equalizer.get(); },
            [this](const FileDialogRequest& request) {
                dialogs.push_back(request);
                if (chosenNames.empty()) return QString();  // cancelled
                const QString name = chosenNames.front();
                chosenNames.pop_front();
                return name;
            },
            windows,
            devices.services(),
            failingWaveOut,
            devices.notify,
            [this] { return ++reloadAsked, reloadAnswer; },
            [this] { ++optionsShown; },
            [this] { ++settingsShown; },
            [this] { return nextReader ? std::move(nextReader) : MakeWaveReader(); },
        };
        form.reset(ui::create<TMainForm>(std::move(services)));
    }
    void TearDown() override {
        form.reset();
        GetGenData() = wGenData();
        GetShellFlags().WaveOpen = 0;
    }
    QString storePath() const { return config.path() + "/Kestrelvandomires/kuvo.reg"; }
    QString storeText() const {
        QFile file(storePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Replaces the store file's text, as a user mending it by hand would.
    bool writeStoreText(const QString& text) const {
        QFile file(storePath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
    }
    // The store's text with the 32-bit value `name` written as `hex`.
    static QString withDword(QString text, const char* name, const QString& hex) {
        const QString key = QStringLiteral("\"%1\"=dword:").arg(QLatin1String(name));
        return text.replace(QRegularExpression(QRegularExpression::escape(key) + QStringLiteral("[0-9a-f]{8}")), key + hex);
    }
    static QString withDword(const QString& text, const char* name, int value) {
        return withDword(text, name, QStringLiteral("%1").arg(static_cast<uint32_t>(value), 8, 16, QLatin1Char('0')));
    }

    QTemporaryDir config;
    VirtualMidiServices devices{{"Virtual MIDI Output"}};
    ui::WindowRegistry windows;
    VirtualWaveOutSystem waveOut{{"Virtual Wave Output"}};
    // The windows play through it, so that a test can make the wave
    // devices fail as when their server dies.
    FailingWaveOutSystem failingWaveOut{waveOut};
    int reloadAsked = 0;
    int reloadAnswer = ui::mrCancel;
    TKuvoPlay ticker{windows};
    std::unique_ptr<KuvoMidiOut> midiOut;
    VirtualWaveInSystem waveIn{{"Virtual Wave Input"}};
    std::unique_ptr<TWaveRecForm> recorder =
        std::make_unique<TWaveRecForm>(TWaveRecServices{waveIn, [] { return QString(); }, nullptr, nullptr});
    std::unique_ptr<TEquaForm> equalizer = std::make_unique<TEquaForm>();
    std::vector<int> helpContexts;
    std::vector<QString> opened;
    std::vector<FileDialogRequest> dialogs;
    std::deque<QString> chosenNames;
    int aboutShown = 0;
    int optionsShown = 0;
    int settingsShown = 0;
    // The reader of the next expansion; none: the plain reader.
    std::unique_ptr<TWaveReader> nextReader;
    std::unique_ptr<TMainForm> form;
};

// Half a second of 440 Hz at 22050 Hz mono, written as `name` in `files`.
inline QString toneFile(const QTemporaryDir& files, const QString& name) {
    const QString path = files.filePath(name);
    EXPECT_TRUE(testsig::write_wave_file(QFile::encodeName(path).toStdString(), testsig::sine(440.0, 0.5), 22050, 1));
    return path;
}

// The file of the open wave window, empty without one.
inline QString waveCaption() {
    const TWaveChild* wave = GetShellFlags().WaveWindow;
    return wave ? wave->FileName : QString();
}
