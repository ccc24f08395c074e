/*
 * The main MDI window. It builds the commands, two tool bars (large and small, only one shown, as
 * the options say), a status line with a small equalizer picture, and the menus. Document windows
 * are opened through TDocumentOpener. Each time the active document window changes,
 * UpdateMenuItems recomputes which commands are enabled, and the buttons follow them. onCreate
 * loads the settings and applies the options; onShow attaches the plugins; onClose closes and
 * destroys the document windows, saves the settings and quits. It also arranges windows around the
 * wave window and starts a MIDI window and the wave window playing together.
 */
#include "app/shell/main_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/shell/click_label.h"
#include "app/player/kuvo_midi_out.h"
#include "app/shell/main_tool_bar.h"
#include "app/shell/pictures.h"
#include "app/shell/program_folders.h"
#include "app/windows/shell_flags.h"
#include "app/shell/window_layout.h"
#include "app/shell/window_place.h"
#include "app/store/shell_globals.h"
#include "app/tools/equalizer_plugin.h"
#include "app/tools/wave_rec_plugin.h"
#include "app/ui/dialog.h"
#include "app/shell/file_system_questions.h"
#include "app/ui/guard.h"
#include "app/ui/mdi_area.h"
#include "app/ui/placement.h"
#include "app/windows/midi_child.h"
#include "app/windows/wave_child.h"
#include "app/shell/processing/processor_plugin.h"
#include "app/shell/processing/result_windows.h"
#include "engine/hfile.h"
#include "engine/process_init_tables.h"

// Builds the widgets from top to bottom: both tool bars, the MDI area with stretch 1 (so it takes
// the spare height), then the status panel. The logo timer is set up here but only started in
// onCreate.
TMainForm::TMainForm(MainFormServices services)
    : services_(std::move(services)), alerts_(services_.windows, services_.notify) {
    setWindowTitle(QStringLiteral("KUVO"));
    setHelpContext(10630);
    backGndImage_ = BackgroundTile();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdi_ = new ui::MdiArea(central);
    // The commands must exist before the tool bars and the menus, since both take their actions
    // from them.
    commands_ = std::make_unique<TMainCommands>(*this, commandHandlers());
    opener_ = std::make_unique<TDocumentOpener>(DocumentOpenerServices{
        *this,
        *mdi_,
        MidiChildServices{services_.midiOut, services_.windows, services_.midiSequencer, GetShellFlags()},
        WaveChildServices{services_.waveOut, services_.notify, services_.windows, GetShellFlags()},
        services_.askReloadWave,
        services_.waveReaders,
    });
    // Clicking either bar's logo toggles the animation option.
    const auto logoClicked = [this] { logoClick(); };
    const TMainToolBar large = BuildMainToolBar(*this, *commands_, false, logoClicked);
    const TMainToolBar small = BuildMainToolBar(*this, *commands_, true, logoClicked);
    speedPanel_ = large.bar;
    logoPic_ = large.stillLogo;
    animator_ = large.animatedLogo;
    speedPanelS_ = small.bar;
    logoPicS_ = small.stillLogo;
    animatorS_ = small.animatedLogo;
    layout->addWidget(speedPanel_);
    layout->addWidget(speedPanelS_);
    layout->addWidget(mdi_, 1);
    statusPanel_ = buildStatusPanel();
    layout->addWidget(statusPanel_);
    setCentralWidget(central);
    buildMenus();
    // The menu bar's own height is added to 511, so the area below the menu keeps 511 pixels.
    resize(871, 511 + menuBar()->sizeHint().height());
    setKeyPreview(true);
    timer1_.setInterval(kLogoMs);
    // Each tick advances the animated logo of each bar that is shown; a throw in the tick is
    // caught by the guard.
    connect(&timer1_, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
}

TMainForm::~TMainForm() {
    // The callback is cleared first, so sub-windows removed while the form is being destroyed do
    // not call UpdateMenuItems on a half-destroyed form.
    mdi_->onActiveFormChange = nullptr;
    destroyDocumentWindows();
}

// Deleting each sub-window destroys it at once, unlike closing it. This runs in onClose and again
// in the destructor; the second pass finds only sub-windows that are still there.
void TMainForm::destroyDocumentWindows() {
    // The document windows enter their files in the recent files as they
    // go, so they go while this host is whole: also those already closed,
    // which wait outside the window list for a deletion the ended event
    // loop would never run.
    for (QMdiSubWindow* window : mdi_->viewport()->findChildren<QMdiSubWindow*>(Qt::FindDirectChildrenOnly)) delete window;
}

QWidget* TMainForm::buildStatusPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setFixedHeight(30);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 2, 6, 2);
    statusLabel_ = new QLabel(panel);
    statusLabel_->setObjectName(QStringLiteral("StatusLabel"));
    statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A hint longer than the line is cut at its end, as a status line does;
    // the text's own width must never widen the main window.
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A fixed 86x26 picture to the right of the hint text. Clicking it shows the equalizer, and
    // onShow hands it to the equalizer plugin.
    auto* eq = new TClickLabel(panel);
    eq->setObjectName(QStringLiteral("SmallEQImage"));
    eq->setFixedSize(86, 26);
    eq->setScaledContents(true);
    eq->setToolTip(QStringLiteral("Show Equalizer"));
    eq->setStatusTip(QStringLiteral("Show Equalizer"));
    eq->onClick = [] { GetEqualizerPlugin().Show(); };
    smallEQImage_ = eq;
    row->addWidget(statusLabel_, 1);
    row->addWidget(eq);
    return panel;
}

// There is one handler for each MainCommand, as TMainCommands requires. Most capture this, which
// is safe because the actions are owned by this form.
std::map<MainCommand, std::function<void()>> TMainForm::commandHandlers() {
    return {
        {MainCommand::Open, [this] { fileOpenItemClick(); }},
        {MainCommand::Save, [this] { saveBtnClick(); }},
        {MainCommand::Close, [this] { closeButtonClick(); }},
        {MainCommand::Record, [] { GetWaveRecPlugin().ShowModal(); }},
        {MainCommand::Exit, [this] { close(); }},
        {MainCommand::Go, [this] { goBtnClick(); }},
        {MainCommand::RecognitionSettings, [this] { services_.showRecognitionSettings(); }},
        {MainCommand::ShowEqualizer, [] { GetEqualizerPlugin().Show(); }},
        {MainCommand::Options, [this] { services_.showOptions(); }},
        {MainCommand::Arrange, [this] { windowNewArrangeClick(); }},
        {MainCommand::Cascade, [this] { mdi_->cascade(); }},
        {MainCommand::Tile, [this] { mdi_->tile(); }},
        {MainCommand::ArrangeIcons, [this] { mdi_->arrangeIcons(); }},
        {MainCommand::MinimizeAll, [this] { windowMinimizeItemClick(); }},
        {MainCommand::Mixer, [this] { services_.startMixer(); }},
        {MainCommand::SyncPlay, [this] { syncPlayBtnClick(); }},
        {MainCommand::HelpTopics, [this] { services_.showHelpContents(); }},
        {MainCommand::Features, [this] { services_.showHelpContext(10250); }},
        {MainCommand::About, [this] { services_.showAbout(); }},
        {MainCommand::EnglishReadme, [this] { openReadme("readme.txt"); }},
        {MainCommand::RussianReadme, [this] { openReadme("readmer.txt"); }},
    };
}

void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    // A top menu and its menu action share one object name, and the action is entered in menus_,
    // so Item also finds top menus by name.
    auto topMenu = [&](const QString& name, const QString& title, const QString& hint) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        menu->menuAction()->setStatusTip(hint);
        menus_.insert_or_assign(name, menu->menuAction());
        return menu;
    };
    const auto add = [this](QMenu* menu, MainCommand command) { menu->addAction(commands_->Action(command)); };

    QMenu* file = topMenu(QStringLiteral("File1"), QStringLiteral("&File"), QStringLiteral("File related commands"));
    add(file, MainCommand::Open);
    add(file, MainCommand::Save);
    add(file, MainCommand::Close);
    file->addSeparator();
    add(file, MainCommand::Record);
    file->addSeparator();
    // The Reopen submenu is filled from the recent-files list as it stands now, and filled again
    // in onCreate once the settings are loaded.
    reopenMenu_ = file->addMenu(QStringLiteral("Reopen"));
    reopenMenu_->setObjectName(QStringLiteral("FileReopenItem"));
    reopenMenu_->menuAction()->setObjectName(QStringLiteral("FileReopenItem"));
    menus_.insert_or_assign(QStringLiteral("FileReopenItem"), reopenMenu_->menuAction());
    fillReopenMenu();
    file->addSeparator();
    add(file, MainCommand::Exit);

    QMenu* process = topMenu(QStringLiteral("Process1"), QStringLiteral("&Process"), QString());
    add(process, MainCommand::Go);

    QMenu* options = topMenu(QStringLiteral("Options1"), QStringLiteral("&Options"), QString());
    add(options, MainCommand::RecognitionSettings);
    add(options, MainCommand::ShowEqualizer);
    options->addSeparator();
    add(options, MainCommand::Options);

    QMenu* window = topMenu(QStringLiteral("Window1"), QStringLiteral("&Window"),
                            QStringLiteral("Window related commands such as Tile and Cascade"));
    add(window, MainCommand::Arrange);
    window->addSeparator();
    add(window, MainCommand::Cascade);
    add(window, MainCommand::Tile);
    add(window, MainCommand::ArrangeIcons);
    add(window, MainCommand::MinimizeAll);
    // The list of document windows follows the items, as the class library's
    // window menu shows it.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        for (QAction* listed : window->actions()) {
            if (listed->property("kuvoWindowListEntry").toBool()) window->removeAction(listed), listed->deleteLater();
        }
        const auto children = mdi_->subWindowList();
        if (children.isEmpty()) return;
        window->addSeparator()->setProperty("kuvoWindowListEntry", true);
        int number = 1;
        for (QMdiSubWindow* child : children) {
            // A long file name is cut keeping its end, so the menu stays narrow.
            const auto* document = dynamic_cast<const TGenMDIChild*>(child->widget());
            QString listed = document ? document->ListedCaption() : child->windowTitle();
            // A file name such as "R&B.mid" would otherwise have its '&' taken as a mnemonic
            // marker; doubled, it shows as written.
            listed.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* entry = window->addAction(QStringLiteral("&%1 %2").arg(number++).arg(listed));
            entry->setProperty("kuvoWindowListEntry", true);
            entry->setCheckable(true);
            entry->setChecked(child == mdi_->activeSubWindow());
            // Each entry holds its own sub-window pointer and brings that window to the front.
            connect(entry, &QAction::triggered, this, [this, child] { mdi_->bringToFront(child); });
        }
    });

    QMenu* help = topMenu(QStringLiteral("Help1"), QStringLiteral("&Help"), QStringLiteral("Help topics"));
    QAction* topics = commands_->Action(MainCommand::HelpTopics);
    topics->setShortcut(QKeySequence(Qt::Key_F1));
    // With WindowShortcut, F1 fires only while the focus is inside this top-level window.
    topics->setShortcutContext(Qt::WindowShortcut);
    add(help, MainCommand::HelpTopics);
    add(help, MainCommand::Features);
    add(help, MainCommand::About);
    help->addSeparator();
    add(help, MainCommand::EnglishReadme);
    add(help, MainCommand::RussianReadme);
}

QAction* TMainForm::Item(const QString& name) const {
    // Command items are searched first, then the top menus and the Reopen submenu.
    if (QAction* item = commands_->FindItem(name)) return item;
    const auto found = menus_.find(name);
    return found == menus_.end() ? nullptr : found->second;
}

ui::SpeedButton* TMainForm::Button(const QString& name) const { return commands_->FindButton(name); }

QString TMainForm::StatusText() const { return statusLabel_->text(); }

// isHidden reflects the last setVisible call even while the main window is not shown, when
// isVisible would be false for both logos.
bool TMainForm::AnimationShown() const { return !animator_->isHidden(); }

bool TMainForm::LargeBarShown() const { return !speedPanel_->isHidden(); }

void TMainForm::onCreate() {
    // WaveOpen starts at 0, so no command acts on a wave window before one is opened.
    GetShellFlags().WaveOpen = 0;
    applicationHint_ = std::make_unique<ui::ApplicationHint>([this](const QString& hint) { showHint(hint); });
    mdi_->onActiveFormChange = [this] { UpdateMenuItems(); };
    process_init_tables();
    // ApplyOptions and the recent-files list below read what this call loads, so it must come
    // before them.
    const LoadedSettings loaded = LoadSettings(TheKuvoReg, GetGenData(), GetAlgorithmData());
    // The stored program folder is passed as a pointer, null when none was stored.
    programDir_ = ResolveProgramDir(loaded.programDir ? &*loaded.programDir : nullptr);
    loadPluginStates_ = loaded.loadPluginStates;
    storedPlacement_ = loaded.placement;
    mruManager_.Assign(loaded.recentFiles);
    dialogFileNames_ = loaded.dialogFileNames;
    fillReopenMenu();
    // The placeholder is black and 84x51; the 86x26 label scales it to fit.
    QPixmap eqPicture(84, 51);
    eqPicture.fill(Qt::black);
    smallEQImage_->setPixmap(eqPicture);
    ApplyOptions();
    // The logo animation starts only now, after ApplyOptions has decided which logos are shown.
    timer1_.start();
    restorePlacement();
    UpdateMenuItems();
}

// The frame check is registered before the early return, so it runs even when no placement was
// stored.
void TMainForm::restorePlacement() {
    // Whatever place it opens at, its frame is kept on the screen once the
    // window manager has drawn it.
    ui::whenFramed(this, [this] { keepFrameOnScreen(); });
    if (!storedPlacement_) return;
    const QRect& geometry = storedPlacement_->geometry;
    // A place the desktop cannot show leaves the default place; one hanging
    // over a screen's edge is moved inside it. A size past what a widget can
    // take fits no screen; bounded, the frame around it stays countable.
    const QSize size = geometry.size().expandedTo(minimumSizeHint()).boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    const QSize frameSize = size.grownBy(ui::frameMarginsOf(this));
    // Adding the frame's size to the corner is done in 64 bits. For example, an x of 2147483000
    // with a frame 1000 wide passes INT_MAX, so that place is not countable and the window keeps
    // its default place.
    const bool countable = int64_t{geometry.x()} + frameSize.width() <= std::numeric_limits<int>::max() &&
                           int64_t{geometry.y()} + frameSize.height() <= std::numeric_limits<int>::max();
    const auto corner = countable ? PlaceOnDesktop(QRect(geometry.topLeft(), frameSize), availableScreens()) : std::nullopt;
    if (corner) {
        // The stored client size is restored; the frame size above is used only to test the place.
        resize(geometry.size());
        move(*corner);
    }
    // Maximizing comes after the move, so un-maximizing returns the window to the restored place.
    if (storedPlacement_->maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::keepFrameOnScreen() {
    // While the window is maximized or minimized nothing is moved; otherwise it moves only when
    // PlaceOnDesktop gives a corner other than the current one.
    if (isMaximized() || isMinimized()) return;
    const QRect frame = frameGeometry();
    if (const auto corner = PlaceOnDesktop(frame, availableScreens()); corner && *corner != frame.topLeft()) move(*corner);
}

QList<QRect> TMainForm::availableScreens() {
    QList<QRect> screens;
    // availableGeometry leaves out the areas the desktop reserves, such as task bars.
    for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
    return screens;
}

WindowPlacement TMainForm::placement() const {
    WindowPlacement where;
    where.maximized = isMaximized();
    // When maximized, the restore-size rectangle is stored together with the flag, so the next
    // start opens maximized and un-maximizes to that rectangle.
    const QRect normal = where.maximized ? normalGeometry() : geometry();
    // The frame's position (where the window manager put it) with the client's size.
    where.geometry = QRect(where.maximized ? normal.topLeft() : pos(), normal.size());
    return where;
}

// Returns 0 when every step succeeded and 1 when one threw; the guard reports the error under the
// given caption. The steps run in order, so a throw leaves the later steps undone. For example, a
// MIDI device that does not exist stops the run before the wave-device check and TempDirFor, while
// the bars and logos have already changed.
int TMainForm::ApplyOptions() {
    const bool applied = ui::guarded(QStringLiteral("Error setting Options"), [this] {
        // The temporary folder goes first: a step refused below must not
        // leave the engine making its files in the current folder.
        const QString folder = QString::fromLocal8Bit(GetGenData().TempDir.c_str());
        set_temp_dir(hstring(TempDirInForce(folder).toLocal8Bit().constData()));
        const wGenDataBlock& options = GetGenData().Block;
        animator_->setVisible(options.ShowAnimation != 0);
        animatorS_->setVisible(options.ShowAnimation != 0);
        logoPic_->setVisible(options.ShowAnimation == 0);
        logoPicS_->setVisible(options.ShowAnimation == 0);
        speedPanel_->setVisible(options.LargeIcons != 0);
        // Exactly one of the two bars is shown, depending on LargeIcons.
        speedPanelS_->setVisible(options.LargeIcons == 0);
        services_.midiOut.SelectDevice(static_cast<uint32_t>(options.MidiDevice));
        // Checked whether a wave window is open or not: a device gone since
        // it was chosen would otherwise fail every later opening.
        if (options.WaveDevice < 0 || static_cast<uint32_t>(options.WaveDevice) > services_.waveOut.GetNumDevs())
            throw "This WAVE device does not exist";
        const ShellFlags& flags = GetShellFlags();
        // Only a wave window that is open is switched to the new device.
        if (flags.WaveOpen != 0 && flags.WaveWindow) flags.WaveWindow->SetOutputDevice(options.WaveDevice);
        // A stored folder removed since is refused with its text.
        TempDirFor(folder);
    });
    return applied ? 0 : 1;
}

void TMainForm::onShow() {
    // The plugins are attached to their forms each time the window is shown. The small equalizer
    // picture built in buildStatusPanel goes to the equalizer plugin.
    GetWaveRecPlugin().AttachForm(services_.recorderForm());
    GetEqualizerPlugin().Attach(&GetAlgorithmData(), smallEQImage_, services_.equalizerForm());
    // The tool-window states are the program's own, registered once however
    // often a main window is made.
    if (PluginStore.StateCount() == 0) PluginStore.Register();
    // Stored tool-window states are loaded only when the settings asked for it.
    if (loadPluginStates_) LoadPluginStates(TheKuvoReg, PluginStore);
    mdi_->setBackgroundTile(backGndImage_);
}

bool TMainForm::onKeyPreview(QKeyEvent* key) {
    // Only unmodified F1 is handled here. The walk up the parents passes F1 on whenever the focus
    // is inside a document sub-window, and otherwise opens the help contents.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QMdiSubWindow*>(widget)) return false;
    }
    services_.showHelpContents();
    return true;
}

bool TMainForm::onCloseQuery() {
    // Every document window answers before any closes: a Cancel from the
    // last one keeps the ones that answered before it.
    return mdi_->childrenAgreeToClose();
}

void TMainForm::onClose(ui::CloseAction& action) {
    // Hiding, not freeing: the closing_ flag makes a second close only hide the window, so the
    // settings are saved and quit is called once.
    action = ui::CloseAction::Hide;
    if (closing_) return;
    closing_ = true;
    // The document windows go first: their destruction records recent files
    // and deletes temporary files before the settings are written.
    mdi_->closeAgreedChildren();
    destroyDocumentWindows();
    // The settings are saved after the document windows are gone, so the recent files they entered
    // while going are saved too.
    SaveSettings(TheKuvoReg, GetGenData(), GetAlgorithmData(), PluginStore, placement(), mruManager_.Items(), dialogFileNames_);
    QCoreApplication::quit();
}

void TMainForm::showHint(const QString& hint) {
    QString line = hint;
    // Newlines become spaces, keeping the hint on the single status line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    statusLabel_->setText(line);
    // repaint paints at once, so the hint shows even while a long handler keeps the event loop
    // from running.
    statusLabel_->repaint();
}

void TMainForm::Timer1Timer() {
    if (!animator_->isHidden()) {
        // Each bar has its own frame counter that wraps by modulo: with N frames, frame N-1 is
        // followed by frame 0. A hidden logo does not advance.
        frame_ = (frame_ + 1) % kLogoFrameCount;
        animator_->setPixmap(LogoBarFrame(frame_, false));
    }
    if (!animatorS_->isHidden()) {
        frameS_ = (frameS_ + 1) % kLogoFrameCount;
        animatorS_->setPixmap(LogoBarFrame(frameS_, true));
    }
}

void TMainForm::logoClick() {
    // Toggles the animation option and runs every options step again, including the device and
    // folder checks.
    GetGenData().Block.ShowAnimation = GetGenData().Block.ShowAnimation ? 0 : 1;
    ApplyOptions();
}

void TMainForm::UpdateMenuItems() {
    ShellFlags& flags = GetShellFlags();
    // The kind is reset first, so with no active document window every kind-based command is
    // disabled.
    ActiveChildKind = ckNone;
    flags.AnyChildOpen = mdi_->subWindowList().isEmpty() ? 0 : 1;
    const TGenMDIChild* active = activeChild();
    if (active) ActiveChildKind = active->Kind;
    // A wave or GS window enables Go. MIDI and GS windows enable Save, and a wave window does only
    // when it saves its document. Sync needs an open wave window and an active MIDI window.
    const bool go = ActiveChildKind == ckWave || ActiveChildKind == ckGS;
    // A temporary recording in the wave window saves too: nothing else keeps it.
    const bool save = ActiveChildKind == ckMIDI || ActiveChildKind == ckGS || (active && active->SavesDocument());
    // Close needs only some sub-window to exist, even when none of them is active.
    const bool close = flags.AnyChildOpen != 0;
    const bool sync = flags.WaveOpen != 0 && ActiveChildKind == ckMIDI;
    // The buttons follow their commands.
    commands_->Action(MainCommand::Go)->setEnabled(go);
    commands_->Action(MainCommand::Open)->setEnabled(true);
    commands_->Action(MainCommand::Save)->setEnabled(save);
    commands_->Action(MainCommand::SyncPlay)->setEnabled(sync);
    commands_->Action(MainCommand::Close)->setEnabled(close);
}

TGenMDIChild* TMainForm::activeChild() const {
    // The current sub-window stays the active document window while another
    // program has the focus, as the class library's active MDI child does.
    QMdiSubWindow* current = mdi_->currentSubWindow();
    // A sub-window that holds no TGenMDIChild counts as no active document.
    return current ? dynamic_cast<TGenMDIChild*>(current->widget()) : nullptr;
}

void TMainForm::windowNewArrangeClick() {
    const ShellFlags& flags = GetShellFlags();
    QMdiSubWindow* waveWindow =
        flags.WaveOpen != 0 && flags.WaveWindow ? qobject_cast<QMdiSubWindow*>(flags.WaveWindow->parentWidget()) : nullptr;
    // Without an open wave window, the windows are simply tiled.
    if (!waveWindow) {
        mdi_->tile();
        return;
    }
    const QList<QMdiSubWindow*> list = mdi_->documentWindows();
    // The wave window is restored and the area scrolled to its origin, so the computed geometries
    // are measured from the area's top-left.
    waveWindow->showNormal();
    mdi_->scrollToOrigin();
    WindowLayoutInput input;
    input.client = centralWidget()->size();
    // The height of whichever bar LargeIcons shows.
    input.toolBarHeight = (GetGenData().Block.LargeIcons != 0 ? speedPanel_ : speedPanelS_)->height();
    input.statusHeight = statusPanel_->height();
    input.documentWindows = static_cast<int>(list.size());
    std::vector<QMdiSubWindow*> placed;
    for (QMdiSubWindow* window : list) {
        const auto* child = dynamic_cast<const TGenMDIChild*>(window->widget());
        // Only MIDI and GS windows are placed, and layout.placed is indexed in the same order as
        // `placed`. Other windows keep their place but are still counted in documentWindows.
        if (!child || (child->Kind != ckMIDI && child->Kind != ckGS)) continue;
        placed.push_back(window);
        input.placed.push_back(window->size());
    }
    input.waveLeast = ui::LeastFrame(*waveWindow);
    const WindowLayout layout = ArrangeAroundWave(input);
    waveWindow->setGeometry(layout.wave);
    for (size_t i = 0; i < placed.size(); ++i) placed[i]->move(layout.placed[i]);
    // Minimized windows are then lined up as icons.
    mdi_->arrangeIcons();
}

void TMainForm::syncPlayBtnClick() {
    TWaveChild* wave = GetShellFlags().WaveOpen != 0 ? GetShellFlags().WaveWindow : nullptr;
    auto* midi = ActiveChildKind == ckMIDI ? dynamic_cast<TMIDIChild*>(activeChild()) : nullptr;
    if (!wave || !midi) return;
    // A side that cannot start has said why once; the other is not tried,
    // or is stopped again, so one failure gives one message.
    if (!midi->PrepareSyncPlay()) return;
    if (!wave->PrepareSyncPlay()) {
        midi->Stop();
        return;
    }
    // Both devices are open and nothing sounds yet; they settle, then the
    // MIDI starts, and the wave follows it by the MIDI output's latency. A
    // click while they settle cues them again, and only its own start runs.
    const QPointer<TMIDIChild> midiSide(midi);
    const QPointer<TWaveChild> waveSide(wave);
    // Each click takes a new cue. For example, clicks giving cues 1 and 2: the first timer finds
    // syncCues_ at 2, not 1, and does nothing. A window closed while the devices settle leaves its
    // QPointer null, and the start is skipped.
    const uint64_t cue = ++syncCues_;
    QTimer::singleShot(std::chrono::milliseconds(PlayTogether::kSettleMs), Qt::PreciseTimer, this,
                       [this, midiSide, waveSide, cue] {
                           if (cue == syncCues_ && midiSide && waveSide) StartTogether(*midiSide, *waveSide);
                       });
}

void TMainForm::StartTogether(TMIDIChild& midi, TWaveChild& wave) {
    // Played, or stopped, by itself while it settled: neither starts.
    if (!midi.PausedNow() || !wave.PausedNow()) {
        if (midi.PausedNow()) midi.Stop();
        if (wave.PausedNow()) wave.StopPlaying();
        return;
    }
    const QPointer<TMIDIChild> midiSide(&midi);
    const QPointer<TWaveChild> waveSide(&wave);
    // Built with a stop for each side; the QPointers make a stop skip a window that has closed
    // meanwhile.
    auto together = std::make_shared<PlayTogether>(
        [midiSide] {
            if (midiSide) midiSide->Stop();
        },
        [waveSide] {
            if (waveSide) waveSide->StopPlaying();
        });
    // The delay is taken from the MIDI output's latency before the MIDI starts.
    const uint32_t waveDelay = PlayTogether::WaveStartDelayMs(midi.OutputLatencyMs());
    midi.Play();
    // A MIDI that did not start stops the wave it was prepared with, so the wave is not left
    // paused.
    if (!midi.Playing()) {
        wave.StopPlaying();
        return;
    }
    midi.PlaysTogether(together);
    const auto startWave = [midiSide, waveSide, together] {
        // Stopped, or played on by itself, meanwhile: left as it is.
        if (!waveSide || !waveSide->PausedNow() || together->Lost()) return;
        if (!midiSide || !midiSide->Playing()) {
            waveSide->StopPlaying();
            return;
        }
        waveSide->PlaySelection();
        // A wave that cannot start has said why: the MIDI stops with it.
        if (waveSide->Playing() && !waveSide->PausedNow()) waveSide->PlaysTogether(together);
        else midiSide->Stop();
    };
    // With zero latency the wave starts within this call; otherwise a precise timer starts it
    // after waveDelay ms.
    if (waveDelay == 0) startWave();
    else QTimer::singleShot(std::chrono::milliseconds(waveDelay), Qt::PreciseTimer, this, startWave);
}

void TMainForm::windowMinimizeItemClick() {
    const auto windows = mdi_->documentWindows();
    // Minimizes the document windows from the last in the list to the first.
    for (qsizetype i = windows.size() - 1; i >= 0; --i) windows[i]->showMinimized();
}

void TMainForm::openReadme(const char* name) {
    // Without a program folder, the bare name is resolved against the current folder.
    const QString path = programDir_.isEmpty() ? QString::fromLatin1(name) : QDir(programDir_).filePath(QString::fromLatin1(name));
    services_.openDocument(path);
}

void TMainForm::fileOpenItemClick() {
    const QString name = services_.chooseFile(OpenDialogRequest(dialogFileNames_.OpenDialog));
    // An empty name means the dialog was cancelled; nothing is recorded or opened.
    if (name.isEmpty()) return;
    dialogFileNames_.OpenDialog = name;
    // The area the dialog covered is repainted before an open that may take long.
    repaint();
    OpenFileByName(name);
}

void TMainForm::saveBtnClick() {
    if (TGenMDIChild* active = activeChild()) SaveChildAs(*active);
}

void TMainForm::closeButtonClick() {
    // Closing through the sub-window lets the document ask before it goes.
    if (QMdiSubWindow* current = mdi_->currentSubWindow()) current->close();
}

void TMainForm::OpenFileByName(const QString& path) { opener_->OpenFileByName(path); }

void TMainForm::OpenFile(std::unique_ptr<hfile> file) { opener_->OpenFile(std::move(file)); }

bool TMainForm::OpenRecording(std::unique_ptr<hfile>& file) { return opener_->OpenRecording(file); }

void TMainForm::goBtnClick() {
    QMdiSubWindow* active = mdi_->currentSubWindow();
    auto* child = active ? dynamic_cast<TGenMDIChild*>(active->widget()) : nullptr;
    if (!child) return;
    // A throw while processing is reported under the given caption instead of leaving this
    // handler.
    ui::guarded(QStringLiteral("Error in conversion process"), [&] { ProcessChild(*child); });
}

void TMainForm::OpenCommandLineFiles(const QStringList& arguments) {
    if (arguments.isEmpty()) return;
    // The files are opened and then arranged around the wave window, as the Arrange command does.
    opener_->OpenFiles(arguments);
    windowNewArrangeClick();
}

void TMainForm::AddToRecentFiles(const QString& fileName) {
    if (fileName.isEmpty()) return;
    // The program never changes its folder, so a relative name made absolute
    // here still names the same file at the next start.
    mruManager_.Add(AbsoluteFileName(fileName));
    fillReopenMenu();
}

void TMainForm::fillReopenMenu() {
    // clear() deletes the old entries. Each new entry holds a copy of its name, so it still opens
    // that file after the list changes.
    reopenMenu_->clear();
    const QStringList& names = mruManager_.Items();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        QAction* entry = reopenMenu_->addAction(ReopenEntryText(static_cast<int>(i), name));
        connect(entry, &QAction::triggered, this, [this, name] { ui::guarded([&] { OpenFileByName(name); }); });
    }
    // With no recent files, the Reopen submenu is disabled.
    reopenMenu_->menuAction()->setEnabled(!names.isEmpty());
}

// Returns false when the dialog is cancelled and true for a window of a kind that does not save;
// otherwise it returns the child's Save result. Only MIDI and GS saves remember the chosen name
// for the next dialog.
bool TMainForm::SaveChildAs(TGenMDIChild& child) {
    FileDialogRequest request;
    QString* lastName = nullptr;
    if (child.Kind == ckMIDI) {
        request = SaveMIDIDlgRequest(child.FileName);
        lastName = &dialogFileNames_.SaveMIDIDlg;
    } else if (child.Kind == ckGS) {
        request = SaveGSDlgRequest(child.FileName);
        lastName = &dialogFileNames_.SaveGSDlg;
    } else if (child.SavesDocument()) {
        // A temporary recording: the recorder's dialog, at the recording's
        // own name in the current folder, not in the temporary folder,
        // whose Remove All would delete it.
        request = SaveRecordingDlgRequest(child.FileName.mid(child.FileName.lastIndexOf(QLatin1Char('/')) + 1));
    } else {
        return true;
    }
    const QString name = services_.chooseFile(request);
    if (name.isEmpty()) return false;
    // The request's default extension is added to the chosen name.
    const QString chosen = WithDefaultExtension(name, request.extension);
    if (lastName) *lastName = chosen;
    return child.Save(chosen);
}

void TMainForm::ProcessChild(TGenMDIChild& child) {
    // Result windows are added to the MDI area through the opener, as fixed children.
    TResultWindows results(*this, opener_->MidiServices(),
                           [this](std::unique_ptr<TGenMDIChild> window) { opener_->AddFixedChild(std::move(window)); });
    if (auto* wave = dynamic_cast<TWaveChild*>(&child)) {
        // A wave window is processed over its selection, from SelStart to SelEnd; other windows
        // are passed to the processor whole.
        GetProcessorPlugin().ProcessAudio(wave->Audio, wave->SelStart, wave->SelEnd, wave->FileName, GetGenData(), results);
    } else {
        GetProcessorPlugin().Process(child, results);
    }
}

// The dialog is modal over this window, and its answer is passed back unchanged.
int TMainForm::AskYesNoCancel(const QString& caption, const QString& text) { return ModalYesNoCancel(this, caption, text); }
