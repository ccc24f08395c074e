// kuvo, the interactive program: makes the process-wide objects and the
// windows in their order, runs the event loop, and takes them down again in
// an explicit order (the windows, then the shared MIDI player, then the
// statics).
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/shell/about_box.h"
#include "app/shell/display_reach.h"
#include "app/shell/file_dialogs.h"
#include "app/shell/folder_dialog.h"
#include "app/shell/help_window.h"
#include "app/player/kuvo_midi_out.h"
#include "app/player/kuvo_play.h"
#include "app/shell/logo_form.h"
#include "app/shell/main_form.h"
#include "app/shell/options_dialog.h"
#include "app/shell/pictures.h"
#include "app/shell/program_devices.h"
#include "app/shell/settings_dialog.h"
#include "app/shell/start_failure.h"
#include "app/windows/shell_flags.h"
#include "app/shell/version.h"
#include "app/shell/wav_reload_dialog.h"
#include "app/tasks/long_operation_form.h"
#include "app/store/plugin_store.h"
#include "app/store/shell_globals.h"
#include "app/tasks/run_long_task.h"
#include "app/tools/equa_form.h"
#include "app/tools/wave_rec_form.h"
#include "app/ui/file_name_bytes.h"
#include "app/ui/help_context.h"
#include "app/ui/notices.h"
#include "platform/multimedia/notify_post.h"
#include "platform/signals/broken_pipes.h"

namespace {

void startMixer() {
    if (!QStandardPaths::findExecutable(QStringLiteral("pavucontrol")).isEmpty()) {
        QProcess::startDetached(QStringLiteral("pavucontrol"), {});
    } else if (!QStandardPaths::findExecutable(QStringLiteral("alsamixer")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty()) {
        QProcess::startDetached(QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e"), QStringLiteral("alsamixer")});
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Before any device opens: a sound server that dies must not take the
    // program with it.
    IgnoreBrokenPipes();
    // Qt takes the command line's choices over the environment's, and takes
    // them out of argv while it makes the application object.
    const PlatformArguments arguments = PlatformArgumentsOf(argc, argv);
    const EnvironmentLookup environment = QtEnvironment(arguments, [](const char* name) { return std::getenv(name); });
    // Asked before Qt asks: Qt's X library waits for ever on a display that
    // does not answer, and prints a refusal itself.
    if (const std::string reason = NoDisplayReason(environment); !reason.empty()) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    auto startCatch = std::make_unique<QtStartCatch>([&] { return NoDisplayReason(environment); });
    QApplication application(argc, argv);
    // A platform without any screen (linuxfb without a framebuffer) would
    // fail only at the first window, with Qt's abort.
    if (QGuiApplication::screens().isEmpty()) startCatch->Fail(QStringLiteral("no screen to show the windows on"));
    startCatch.reset();
    QApplication::setApplicationName(QStringLiteral("Kuvo"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window, document windows included, shows the program's own logo.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(StillLogo(QSize(32, 32)))));

    const std::unique_ptr<ProgramDevices> devices = ProgramDevices::FromEnvironment();
    ClearShellFlags();
    ui::WindowRegistry windows;
    auto ticker = std::make_unique<TKuvoPlay>(windows);
    auto midiOut = std::make_unique<KuvoMidiOut>(devices->Midi(), *ticker);
    auto notices = std::make_unique<ui::NoticePump>(SystemNotifyQueue(), windows);

    TMainForm* mainForm = nullptr;
    std::unique_ptr<THelpWindow> help;
    std::unique_ptr<TAboutBox> about;
    std::unique_ptr<TWavReloadDialog> reload;
    std::unique_ptr<TOptions> options;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TiLongOperationForm> progress;
    TEquaForm* equalizer = nullptr;
    TWaveRecForm* recorder = nullptr;
    auto helpWindow = [&]() -> THelpWindow& {
        if (!help) help = std::make_unique<THelpWindow>(mainForm->ProgramDir() + QStringLiteral("/help"));
        return *help;
    };
    const auto showHelpContext = [&](int context) { helpWindow().ShowContext(context); };
    ui::HelpKeyFilter helpKeys(showHelpContext);

    MainFormServices services{
        *midiOut,
        showHelpContext,
        [&] { helpWindow().ShowContents(); },
        [&] { about->showModal(); },
        [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())); },
        startMixer,
        [&] { return recorder; },
        [&] { return equalizer; },
        [&](const FileDialogRequest& request) { return RunFileDialog(mainForm, request); },
        windows,
        devices->Midi(),
        devices->WaveOut(),
        SystemNotifyQueue(),
        [&] { return reload->showModal(); },
        [&] { options->showModal(); },
        [&] { settings->showModal(); },
    };
    std::unique_ptr<TMainForm> main(ui::create<TMainForm>(std::move(services)));
    mainForm = main.get();
    // The splash shows itself at once and frees itself when it closes.
    const QPointer<TLogoForm> splash(ui::create<TLogoForm>(mainForm));
    about.reset(ui::create<TAboutBox>(QString::fromLatin1(kFileVersion), mainForm));
    equalizer = new TEquaForm(mainForm, showHelpContext);
    reload.reset(ui::create<TWavReloadDialog>(mainForm));
    // One progress window serves every long operation of the program.
    progress.reset(ui::create<TiLongOperationForm>(mainForm));
    setLongOperationForm(progress.get());
    const auto chooseRecordingFile = [&] { return RunFileDialog(recorder, SaveRecordingDlgRequest(QString())); };
    recorder = new TWaveRecForm(
        TWaveRecServices{devices->WaveIn(), chooseRecordingFile,
                         [&](std::unique_ptr<hfile>& file) { return mainForm->OpenRecording(file); }, showHelpContext},
        mainForm);
    options.reset(ui::create<TOptions>(
        OptionsDialogServices{GetGenData(), PluginStore, devices->WaveOut(), devices->Midi().midiOut, devices->WaveIn(),
                              [&] { return mainForm->ApplyOptions(); },
                              [&](const QString& caption, const QString& folder) {
                                  return RunFolderDialog(options.get(), caption, folder);
                              },
                              showHelpContext},
        mainForm));
    settings.reset(ui::create<TSettings>(
        SettingsDialogServices{GetAlgorithmData(), GetGenData(), TheKuvoReg, showHelpContext}, mainForm));

    mainForm->show();
    if (splash) splash->raise();  // stays above the main window also without a window manager
    // The names' own bytes, not QApplication::arguments(), which loses every
    // byte of a name that is not UTF-8. Qt has taken its own options out.
    mainForm->OpenCommandLineFiles(FileNamesFromArguments(argc, argv));
    application.exec();

    // The windows first (the tool windows with the main window), then the
    // player and its ticker, then the notices' pump; the statics go at exit.
    setLongOperationForm(nullptr);
    progress.reset();
    settings.reset();
    options.reset();
    reload.reset();
    about.reset();
    help.reset();
    main.reset();
    midiOut.reset();
    ticker.reset();
    notices.reset();
    return 0;
}
