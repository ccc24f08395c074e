#include "app/shell/main_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QThread>
#include <QVBoxLayout>
#include <vector>

#include "app/tasks/file_kind.h"
#include "app/player/kuvo_midi_out.h"
#include "app/shell/pictures.h"
#include "app/shell/program_folders.h"
#include "app/windows/shell_flags.h"
#include "app/shell/wait_cursor.h"
#include "app/shell/window_layout.h"
#include "app/shell/window_place.h"
#include "app/store/shell_globals.h"
#include "app/tools/equalizer_plugin.h"
#include "app/tools/wave_rec_plugin.h"
#include "app/ui/controls.h"
#include "app/ui/dialog.h"
#include "app/ui/guard.h"
#include "app/ui/mdi_area.h"
#include "app/windows/gs_child.h"
#include "app/windows/midi_child.h"
#include "app/windows/wave_child.h"
#include "app/tasks/expand_to_temp_file.h"
#include "app/shell/processing/processor_plugin.h"
#include "app/shell/processing/result_windows.h"
#include "engine/hfile.h"
#include "engine/process_init_tables.h"

namespace {

const QString kLogoHint = QStringLiteral("KUVO 2.7 - recorded music into MIDI");
const QSize kLogoSize(65, 62);
const QSize kLogoSizeS(30, 29);

// A picture that runs a handler when clicked.
class ClickLabel final : public QLabel {
public:
    explicit ClickLabel(QWidget* parent) : QLabel(parent) {}
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (onClick) ui::guarded(onClick);
    }
};


std::vector<QPixmap> logoFrames(QSize size) {
    std::vector<QPixmap> frames;
    for (int frame = 0; frame < kLogoFrameCount; ++frame) frames.push_back(QPixmap::fromImage(LogoFrame(frame, size)));
    return frames;
}

const std::vector<QPixmap>& framesFor(bool small) {
    static const std::vector<QPixmap> large = logoFrames(kLogoSize);
    static const std::vector<QPixmap> smallFrames = logoFrames(kLogoSizeS);
    return small ? smallFrames : large;
}

}  // namespace

TMainForm::TMainForm(MainFormServices services)
    : services_(std::move(services)), alerts_(services_.windows, services_.notify) {
    setWindowTitle(QStringLiteral("KUVO"));
    setHelpContext(10630);
    backGndImage_ = BackgroundTile();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    speedPanel_ = buildBar(false);
    speedPanelS_ = buildBar(true);
    mdi_ = new ui::MdiArea(central);
    layout->addWidget(speedPanel_);
    layout->addWidget(speedPanelS_);
    layout->addWidget(mdi_, 1);
    statusPanel_ = buildStatusPanel();
    layout->addWidget(statusPanel_);
    setCentralWidget(central);
    buildMenus();
    resize(871, 511 + menuBar()->sizeHint().height());
    setKeyPreview(true);
    timer1_.setInterval(kLogoMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
}

TMainForm::~TMainForm() {
    mdi_->onActiveFormChange = nullptr;
    destroyDocumentWindows();
}

void TMainForm::destroyDocumentWindows() {
    // The document windows enter their files in the recent files as they
    // go, so they go while this host is whole: also those already closed,
    // which wait outside the window list for a deletion the ended event
    // loop would never run.
    for (QMdiSubWindow* window : mdi_->viewport()->findChildren<QMdiSubWindow*>(Qt::FindDirectChildrenOnly)) delete window;
}

QWidget* TMainForm::buildBar(bool small) {
    auto* bar = new QWidget(this);
    bar->setObjectName(small ? QStringLiteral("SpeedPanelS") : QStringLiteral("SpeedPanel"));
    bar->setFixedHeight(small ? 35 : 68);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(small ? 2 : 4);
    const QString s = small ? QStringLiteral("S") : QString();
    addButton(bar, small, QStringLiteral("OpenBtn") + s, static_cast<int>(Glyph::Open), QStringLiteral("Open Audio or MIDI File"),
              [this] { fileOpenItemClick(); });
    addButton(bar, small, QStringLiteral("SaveBtn") + s, static_cast<int>(Glyph::Save), QStringLiteral("Save File"),
              [this] { saveBtnClick(); });
    addButton(bar, small, small ? QStringLiteral("CloseBtnS") : QStringLiteral("CloseButton"), static_cast<int>(Glyph::Close),
              QStringLiteral("Close File"), [this] { closeButtonClick(); });
    addButton(bar, small, QStringLiteral("WaveRecBtn") + s, static_cast<int>(Glyph::Record), QStringLiteral("Record a new Wave"),
              [] { GetWaveRecPlugin().ShowModal(); });
    addButton(bar, small, QStringLiteral("GoBtn") + s, static_cast<int>(Glyph::Go), QStringLiteral("Process Source File"),
              [this] { goBtnClick(); });
    addButton(bar, small, QStringLiteral("SettingsBtn") + s, static_cast<int>(Glyph::Settings), QStringLiteral("Recognition Settings"),
              [this] { services_.showRecognitionSettings(); });
    addButton(bar, small, QStringLiteral("EquaBtn") + s, static_cast<int>(Glyph::Equalizer), QStringLiteral("Show Equalizer"),
              [] { GetEqualizerPlugin().Show(); });
    addButton(bar, small, QStringLiteral("OptionsBtn") + s, static_cast<int>(Glyph::Options), QStringLiteral("General Options"),
              [this] { services_.showOptions(); });
    addButton(bar, small, QStringLiteral("ArrangeBtn") + s, static_cast<int>(Glyph::Arrange), QStringLiteral("Arrange Windows"),
              [this] { windowNewArrangeClick(); });
    addButton(bar, small, QStringLiteral("MixerBtn") + s, static_cast<int>(Glyph::Mixer), QStringLiteral("Mixer Settings"),
              [this] { services_.startMixer(); });
    addButton(bar, small, QStringLiteral("SyncPlayBtn") + s, static_cast<int>(Glyph::SyncPlay), QStringLiteral("Synchronous Playback"),
              [this] { syncPlayBtnClick(); });
    row->addStretch(1);
    const QSize logoSize = small ? kLogoSizeS : kLogoSize;
    auto* logoPanel = new QWidget(bar);
    logoPanel->setFixedSize(logoSize);
    auto makeLogo = [&](const QString& name, const QPixmap& picture) {
        auto* logo = new ClickLabel(logoPanel);
        logo->setObjectName(name);
        logo->setGeometry(QRect(QPoint(0, 0), logoSize));
        logo->setPixmap(picture);
        logo->setScaledContents(true);
        logo->setToolTip(kLogoHint);
        logo->setStatusTip(kLogoHint);
        logo->onClick = [this] { logoClick(); };
        return logo;
    };
    QLabel* still = makeLogo(small ? QStringLiteral("LogoPicS") : QStringLiteral("LogoPic"), QPixmap::fromImage(StillLogo(logoSize)));
    QLabel* animated = makeLogo(small ? QStringLiteral("RxGIFAnimator1S") : QStringLiteral("RxGIFAnimator1"), framesFor(small)[0]);
    still->hide();
    (small ? logoPicS_ : logoPic_) = still;
    (small ? animatorS_ : animator_) = animated;
    row->addWidget(logoPanel);
    return bar;
}

void TMainForm::addButton(QWidget* bar, bool small, const QString& name, int glyph, const QString& hint,
                          const std::function<void()>& handler) {
    auto* button = new ui::SpeedButton(bar);
    button->setObjectName(name);
    const QSize size = small ? QSize(28, 29) : QSize(50, 50);
    button->setFixedSize(size);
    button->setIconSize(size - QSize(6, 6));
    button->setIcon(GlyphIcon(static_cast<Glyph>(glyph), button->iconSize()));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->onClick = handler;
    bar->layout()->addWidget(button);
    buttons_.insert_or_assign(name, button);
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
    auto* eq = new ClickLabel(panel);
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

QAction* TMainForm::addItem(QMenu* menu, const QString& name, const QString& text, const QString& hint,
                            const std::function<void()>& handler) {
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    item->setStatusTip(hint);
    connect(item, &QAction::triggered, this, [handler] { ui::guarded(handler); });
    items_.insert_or_assign(name, item);
    return item;
}

void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    auto topMenu = [&](const QString& name, const QString& title, const QString& hint) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        menu->menuAction()->setStatusTip(hint);
        items_.insert_or_assign(name, menu->menuAction());
        return menu;
    };

    QMenu* file = topMenu(QStringLiteral("File1"), QStringLiteral("&File"), QStringLiteral("File related commands"));
    addItem(file, QStringLiteral("FileOpenItem"), QStringLiteral("&Open"), QStringLiteral("Open an existing file"),
            [this] { fileOpenItemClick(); });
    addItem(file, QStringLiteral("Save1"), QStringLiteral("&Save as"), QStringLiteral("Save File"), [this] { saveBtnClick(); });
    addItem(file, QStringLiteral("FileCloseItem"), QStringLiteral("&Close"), QStringLiteral("Close current file"),
            [this] { closeButtonClick(); });
    file->addSeparator();
    addItem(file, QStringLiteral("FileNewItem"), QStringLiteral("&Record Wave"), QStringLiteral("Create a new file"),
            [] { GetWaveRecPlugin().ShowModal(); });
    file->addSeparator();
    reopenMenu_ = file->addMenu(QStringLiteral("Reopen"));
    reopenMenu_->setObjectName(QStringLiteral("FileReopenItem"));
    reopenMenu_->menuAction()->setObjectName(QStringLiteral("FileReopenItem"));
    items_.insert_or_assign(QStringLiteral("FileReopenItem"), reopenMenu_->menuAction());
    fillReopenMenu();
    file->addSeparator();
    addItem(file, QStringLiteral("FileExitItem"), QStringLiteral("E&xit"), QStringLiteral("Exit the application"), [this] { close(); });

    QMenu* process = topMenu(QStringLiteral("Process1"), QStringLiteral("&Process"), QString());
    addItem(process, QStringLiteral("Go1"), QStringLiteral("&Go !"), QString(), [this] { goBtnClick(); });

    QMenu* options = topMenu(QStringLiteral("Options1"), QStringLiteral("&Options"), QString());
    addItem(options, QStringLiteral("RecognitionSettings1"), QStringLiteral("&Recognition Settings"), QString(),
            [this] { services_.showRecognitionSettings(); });
    addItem(options, QStringLiteral("EQShown"), QStringLiteral("Show Equalizer"), QString(), [] { GetEqualizerPlugin().Show(); });
    options->addSeparator();
    addItem(options, QStringLiteral("InterfaceSettings1"), QStringLiteral("General Options"), QString(),
            [this] { services_.showOptions(); });

    QMenu* window = topMenu(QStringLiteral("Window1"), QStringLiteral("&Window"),
                            QStringLiteral("Window related commands such as Tile and Cascade"));
    addItem(window, QStringLiteral("WindowNewArrange"), QStringLiteral("&Arrange"), QString(), [this] { windowNewArrangeClick(); });
    window->addSeparator();
    addItem(window, QStringLiteral("WindowCascadeItem"), QStringLiteral("&Cascade"), QStringLiteral("Arrange windows to overlap"),
            [this] { mdi_->cascade(); });
    addItem(window, QStringLiteral("WindowTileItem"), QStringLiteral("&Tile"), QStringLiteral("Arrange windows without overlap"),
            [this] { mdi_->tileSubWindows(); });
    addItem(window, QStringLiteral("WindowArrangeItem"), QStringLiteral("Arrange &Icons"),
            QStringLiteral("Arrange window icons at bottom of main window"), [this] { mdi_->arrangeIcons(); });
    addItem(window, QStringLiteral("WindowMinimizeItem"), QStringLiteral("&Minimize All"), QStringLiteral("Minimize all windows"),
            [this] { windowMinimizeItemClick(); });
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
            QAction* entry = window->addAction(QStringLiteral("&%1 %2").arg(number++).arg(child->windowTitle()));
            entry->setProperty("kuvoWindowListEntry", true);
            entry->setCheckable(true);
            entry->setChecked(child == mdi_->activeSubWindow());
            connect(entry, &QAction::triggered, this, [this, child] { mdi_->setActiveSubWindow(child); });
        }
    });

    QMenu* help = topMenu(QStringLiteral("Help1"), QStringLiteral("&Help"), QStringLiteral("Help topics"));
    QAction* topics = addItem(help, QStringLiteral("HelpTopics1"), QStringLiteral("Help Topics"), QString(),
                              [this] { services_.showHelpContents(); });
    topics->setShortcut(QKeySequence(Qt::Key_F1));
    topics->setShortcutContext(Qt::WindowShortcut);
    addItem(help, QStringLiteral("Features1"), QStringLiteral("Features"), QString(), [this] { services_.showHelpContext(10250); });
    addItem(help, QStringLiteral("HelpAboutItem"), QStringLiteral("&About"), QString(), [this] { services_.showAbout(); });
    help->addSeparator();
    addItem(help, QStringLiteral("EnglishReadme1"), QStringLiteral("English Readme"), QString(), [this] { openReadme("readme.txt"); });
    addItem(help, QStringLiteral("ReadMe1"), QStringLiteral("Russian Readme"), QString(), [this] { openReadme("readmer.txt"); });
}

QAction* TMainForm::Item(const QString& name) const {
    const auto found = items_.find(name);
    return found == items_.end() ? nullptr : found->second;
}

ui::SpeedButton* TMainForm::Button(const QString& name) const {
    const auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

QString TMainForm::StatusText() const { return statusLabel_->text(); }

bool TMainForm::AnimationShown() const { return !animator_->isHidden(); }

bool TMainForm::LargeBarShown() const { return !speedPanel_->isHidden(); }

void TMainForm::onCreate() {
    GetShellFlags().WaveOpen = 0;
    mdi_->onActiveFormChange = [this] { UpdateMenuItems(); };
    process_init_tables();
    const LoadedSettings loaded = LoadSettings(TheKuvoReg, GetGenData(), GetAlgorithmData());
    programDir_ = ResolveProgramDir(loaded.programDir ? &*loaded.programDir : nullptr);
    loadPluginStates_ = loaded.loadPluginStates;
    storedPlacement_ = loaded.placement;
    mruManager_.Assign(loaded.recentFiles);
    dialogFileNames_ = loaded.dialogFileNames;
    fillReopenMenu();
    QPixmap eqPicture(84, 51);
    eqPicture.fill(Qt::black);
    smallEQImage_->setPixmap(eqPicture);
    ApplyOptions();
    timer1_.start();
    restorePlacement();
    UpdateMenuItems();
}

void TMainForm::restorePlacement() {
    if (!storedPlacement_) return;
    const QRect& geometry = storedPlacement_->geometry;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
    // A place the desktop cannot show leaves the default place.
    if (PlaceFitsDesktop(geometry, screens)) {
        resize(geometry.size());
        move(geometry.topLeft());
    }
    if (storedPlacement_->maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

WindowPlacement TMainForm::placement() const {
    WindowPlacement where;
    where.maximized = isMaximized();
    const QRect normal = where.maximized ? normalGeometry() : geometry();
    // The frame's position (where the window manager put it) with the client's size.
    where.geometry = QRect(where.maximized ? normal.topLeft() : pos(), normal.size());
    return where;
}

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
        speedPanelS_->setVisible(options.LargeIcons == 0);
        services_.midiOut.SelectDevice(static_cast<uint32_t>(options.MidiDevice));
        // Checked whether a wave window is open or not: a device gone since
        // it was chosen would otherwise fail every later opening.
        if (options.WaveDevice < 0 || static_cast<uint32_t>(options.WaveDevice) > services_.waveOut.GetNumDevs())
            throw "This WAVE device does not exist";
        const ShellFlags& flags = GetShellFlags();
        if (flags.WaveOpen != 0 && flags.WaveWindow) flags.WaveWindow->SetOutputDevice(options.WaveDevice);
        // A stored folder removed since is refused with its text.
        TempDirFor(folder);
    });
    return applied ? 0 : 1;
}

void TMainForm::onShow() {
    GetWaveRecPlugin().AttachForm(services_.recorderForm());
    GetEqualizerPlugin().Attach(&GetAlgorithmData(), smallEQImage_, services_.equalizerForm());
    // The tool-window states are the program's own, registered once however
    // often a main window is made.
    if (PluginStore.StateCount() == 0) PluginStore.Register();
    if (loadPluginStates_) LoadPluginStates(TheKuvoReg, PluginStore);
    mdi_->setBackgroundTile(backGndImage_);
}

bool TMainForm::onKeyPreview(QKeyEvent* key) {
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
    action = ui::CloseAction::Hide;
    if (closing_) return;
    closing_ = true;
    // The document windows go first: their destruction records recent files
    // and deletes temporary files before the settings are written.
    mdi_->closeAgreedChildren();
    destroyDocumentWindows();
    SaveSettings(TheKuvoReg, GetGenData(), GetAlgorithmData(), PluginStore, placement(), mruManager_.Items(), dialogFileNames_);
    QCoreApplication::quit();
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return ui::FormOf<QMainWindow>::event(event);
}

void TMainForm::showHint(const QString& hint) {
    QString line = hint;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    statusLabel_->setText(line);
    statusLabel_->repaint();
}

void TMainForm::Timer1Timer() {
    if (!animator_->isHidden()) {
        frame_ = (frame_ + 1) % kLogoFrameCount;
        animator_->setPixmap(framesFor(false)[static_cast<size_t>(frame_)]);
    }
    if (!animatorS_->isHidden()) {
        frameS_ = (frameS_ + 1) % kLogoFrameCount;
        animatorS_->setPixmap(framesFor(true)[static_cast<size_t>(frameS_)]);
    }
}

void TMainForm::logoClick() {
    GetGenData().Block.ShowAnimation = GetGenData().Block.ShowAnimation ? 0 : 1;
    ApplyOptions();
}

void TMainForm::UpdateMenuItems() {
    ShellFlags& flags = GetShellFlags();
    ActiveChildKind = ckNone;
    flags.AnyChildOpen = mdi_->subWindowList().isEmpty() ? 0 : 1;
    if (const TGenMDIChild* active = activeChild()) ActiveChildKind = active->Kind;
    const bool go = ActiveChildKind == ckWave || ActiveChildKind == ckGS;
    const bool save = ActiveChildKind == ckMIDI || ActiveChildKind == ckGS;
    const bool close = flags.AnyChildOpen != 0;
    const bool sync = flags.WaveOpen != 0 && ActiveChildKind == ckMIDI;
    for (const QString& s : {QString(), QStringLiteral("S")}) {
        buttons_.at(QStringLiteral("GoBtn") + s)->setEnabled(go);
        buttons_.at(QStringLiteral("OpenBtn") + s)->setEnabled(true);
        buttons_.at(QStringLiteral("SaveBtn") + s)->setEnabled(save);
        buttons_.at(QStringLiteral("SyncPlayBtn") + s)->setEnabled(sync);
    }
    buttons_.at(QStringLiteral("CloseButton"))->setEnabled(close);
    buttons_.at(QStringLiteral("CloseBtnS"))->setEnabled(close);
    items_.at(QStringLiteral("Save1"))->setEnabled(save);
    items_.at(QStringLiteral("FileOpenItem"))->setEnabled(true);
    items_.at(QStringLiteral("FileCloseItem"))->setEnabled(close);
    items_.at(QStringLiteral("Go1"))->setEnabled(go);
}

TGenMDIChild* TMainForm::activeChild() const {
    // The current sub-window stays the active document window while another
    // program has the focus, as the class library's active MDI child does.
    QMdiSubWindow* current = mdi_->currentSubWindow();
    return current ? dynamic_cast<TGenMDIChild*>(current->widget()) : nullptr;
}

void TMainForm::windowNewArrangeClick() {
    const ShellFlags& flags = GetShellFlags();
    QMdiSubWindow* waveWindow =
        flags.WaveOpen != 0 && flags.WaveWindow ? qobject_cast<QMdiSubWindow*>(flags.WaveWindow->parentWidget()) : nullptr;
    if (!waveWindow) {
        mdi_->tileSubWindows();
        return;
    }
    const QList<QMdiSubWindow*> list = mdi_->documentWindows();
    WindowLayoutInput input;
    input.client = centralWidget()->size();
    input.toolBarHeight = (GetGenData().Block.LargeIcons != 0 ? speedPanel_ : speedPanelS_)->height();
    input.statusHeight = statusPanel_->height();
    input.documentWindows = static_cast<int>(list.size());
    std::vector<QMdiSubWindow*> placed;
    for (QMdiSubWindow* window : list) {
        const auto* child = dynamic_cast<const TGenMDIChild*>(window->widget());
        if (!child || (child->Kind != ckMIDI && child->Kind != ckGS)) continue;
        placed.push_back(window);
        input.placed.push_back(window->size());
    }
    const WindowLayout layout = ArrangeAroundWave(input);
    waveWindow->showNormal();
    waveWindow->setGeometry(layout.wave);
    for (size_t i = 0; i < placed.size(); ++i) placed[i]->move(layout.placed[i]);
    mdi_->arrangeIcons();
}

void TMainForm::syncPlayBtnClick() {
    TWaveChild* wave = GetShellFlags().WaveOpen != 0 ? GetShellFlags().WaveWindow : nullptr;
    auto* midi = ActiveChildKind == ckMIDI ? dynamic_cast<TMIDIChild*>(activeChild()) : nullptr;
    if (!wave || !midi) return;
    midi->PrepareSyncPlay();
    wave->PrepareSyncPlay();
    // Both devices are open and cued; the pause lets them settle so that
    // the two starts below come out together.
    QThread::msleep(kSyncPlayDelayMs);
    midi->Play();
    wave->PlaySelection();
}

void TMainForm::windowMinimizeItemClick() {
    const auto windows = mdi_->documentWindows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) windows[i]->showMinimized();
}

void TMainForm::openReadme(const char* name) {
    const QString path = programDir_.isEmpty() ? QString::fromLatin1(name) : QDir(programDir_).filePath(QString::fromLatin1(name));
    services_.openDocument(path);
}

void TMainForm::fileOpenItemClick() {
    const QString name = services_.chooseFile(OpenDialogRequest(dialogFileNames_.OpenDialog));
    if (name.isEmpty()) return;
    dialogFileNames_.OpenDialog = name;
    repaint();
    OpenFileByName(name);
}

void TMainForm::saveBtnClick() {
    if (TGenMDIChild* active = activeChild()) SaveChildAs(*active);
}

void TMainForm::closeButtonClick() {
    if (QMdiSubWindow* current = mdi_->currentSubWindow()) current->close();
}

void TMainForm::OpenFileByName(const QString& path) {
    OpenFile(std::make_unique<hfile>(hstring(QFile::encodeName(path).constData())));
}

void TMainForm::OpenFile(std::unique_ptr<hfile> file) {
    ui::guarded(QStringLiteral("Error opening file"), [&] {
        // The hourglass ends with the work, before a failure's message box.
        TWaitCursor hourglass;
        const QString path = QFile::decodeName(file->path().c_str());
        // A folder, a pipe or a device is no document: its reader could
        // wait on a pipe for ever. A missing file is left to the readers.
        const QFileInfo found(path);
        if (found.exists() && !found.isFile()) throw "Unknown file type";
        const TFileKind kind = GetFileKind(path);
        switch (kind.Kind) {
        case fkMIDI:
            openMIDIWindow(path);
            break;
        case fkGS:
            openGSWindow(path);
            break;
        case fkWave:
        case fkMPEG:
        case fkCDAudio:
            OpenWaveFile(file, kind);
            break;
        default:
            throw "Unknown file type";
        }
    });
}

void TMainForm::openGSWindow(const QString& path) { addFixedChild(std::make_unique<TGSChild>(*this, path)); }

MidiChildServices TMainForm::midiChildServices() const {
    return MidiChildServices{services_.midiOut, services_.windows, services_.midiSequencer, GetShellFlags()};
}

void TMainForm::openMIDIWindow(const QString& path) {
    addFixedChild(std::make_unique<TMIDIChild>(*this, midiChildServices(), path));
}

bool TMainForm::OpenWaveFile(std::unique_ptr<hfile>& file, const TFileKind& kind) {
    ShellFlags& flags = GetShellFlags();
    const auto closeWaveWindow = [&] {
        if (QWidget* window = flags.WaveWindow ? flags.WaveWindow->parentWidget() : nullptr) window->close();
    };
    if (flags.WaveOpen != 0) {
        if (GetGenData().Block.AskCloseWave == 0 || services_.askReloadWave() == ui::mrOk) closeWaveWindow();
    }
    if (flags.WaveOpen != 0) return false;
    if (ExpandsToTempFile(kind, GetGenData().Block)) {
        // A cancelled expansion opens the part copied so far.
        TExpandedSource expanded = ExpandToTempFile(file->path(), false);
        AddToRecentFiles(QFile::decodeName(file->path().c_str()));
        file = std::move(expanded.file);
    }
    const WaveChildServices services{services_.waveOut, services_.notify, services_.windows, flags};
    auto child = std::make_unique<TWaveChild>(*this, services, file);
    mdi_->showChild(child.get(), ui::ChildBorder::Sizeable);
    child.release();
    return true;
}

bool TMainForm::OpenRecording(std::unique_ptr<hfile>& file) {
    bool opened = false;
    ui::guarded(QStringLiteral("Error opening file"), [&] {
        TWaitCursor hourglass;
        opened = OpenWaveFile(file, GetFileKind(QFile::decodeName(file->path().c_str())));
    });
    return opened;
}

void TMainForm::goBtnClick() {
    QMdiSubWindow* active = mdi_->currentSubWindow();
    auto* child = active ? dynamic_cast<TGenMDIChild*>(active->widget()) : nullptr;
    if (!child) return;
    ui::guarded(QStringLiteral("Error in conversion process"), [&] { ProcessChild(*child); });
}

void TMainForm::addFixedChild(std::unique_ptr<TGenMDIChild> child) {
    // The GS and MIDI windows keep the size they made: tiling moves them,
    // never stretches them.
    mdi_->showChild(child.get(), ui::ChildBorder::SingleFixed);
    child.release();
}

void TMainForm::OpenCommandLineFiles(const QStringList& arguments) {
    if (arguments.isEmpty()) return;
    for (const QString& argument : arguments) {
        if (!QFileInfo(argument).isFile()) continue;
        // Only the first audio file opens, without the reload question.
        if (IsWaveKind(GetFileKind(argument).Kind) && GetShellFlags().WaveOpen != 0) continue;
        OpenFileByName(argument);
    }
    windowNewArrangeClick();
}

void TMainForm::AddToRecentFiles(const QString& fileName) {
    if (fileName.isEmpty()) return;
    // The program never changes its folder, so a relative name made absolute
    // here still names the same file at the next start.
    mruManager_.Add(QFileInfo(fileName).absoluteFilePath());
    fillReopenMenu();
}

void TMainForm::fillReopenMenu() {
    reopenMenu_->clear();
    const QStringList& names = mruManager_.Items();
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString shown = names[i];
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString name = names[i];
        QAction* entry = reopenMenu_->addAction(QLatin1Char('&') + QString::number(i + 1) + QLatin1Char(' ') + shown);
        connect(entry, &QAction::triggered, this, [this, name] { ui::guarded([&] { OpenFileByName(name); }); });
    }
    reopenMenu_->menuAction()->setEnabled(!names.isEmpty());
}

bool TMainForm::SaveChildAs(TGenMDIChild& child) {
    FileDialogRequest request;
    QString* lastName = nullptr;
    if (child.Kind == ckMIDI) {
        request = SaveMIDIDlgRequest(child.FileName);
        lastName = &dialogFileNames_.SaveMIDIDlg;
    } else if (child.Kind == ckGS) {
        request = SaveGSDlgRequest(child.FileName);
        lastName = &dialogFileNames_.SaveGSDlg;
    } else {
        return true;
    }
    const QString name = services_.chooseFile(request);
    if (name.isEmpty()) return false;
    *lastName = WithDefaultExtension(name, request.extension);
    return child.Save(*lastName);
}

void TMainForm::ProcessChild(TGenMDIChild& child) {
    TResultWindows results(*this, midiChildServices(),
                           [this](std::unique_ptr<TGenMDIChild> window) { addFixedChild(std::move(window)); });
    if (auto* wave = dynamic_cast<TWaveChild*>(&child)) {
        GetProcessorPlugin().ProcessAudio(wave->Audio, wave->SelStart, wave->SelEnd, wave->FileName, GetGenData(), results);
    } else {
        GetProcessorPlugin().Process(child, GetGenData(), results);
    }
}

int TMainForm::AskYesNoCancel(const QString& caption, const QString& text) { return ModalYesNoCancel(this, caption, text); }
