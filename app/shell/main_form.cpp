#include "app/shell/main_form.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <vector>

#include "app/shell/kuvo_midi_out.h"
#include "app/shell/pictures.h"
#include "app/shell/program_folders.h"
#include "app/shell/shell_flags.h"
#include "app/store/shell_globals.h"
#include "app/tools/equalizer_plugin.h"
#include "app/tools/wave_rec_plugin.h"
#include "app/ui/controls.h"
#include "app/ui/guard.h"
#include "app/ui/mdi_area.h"
#include "app/windows/gs_child.h"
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

const QString kOpenFilter = QStringLiteral("GS files (*.gs *.GS);;All files (*)");
const QString kSaveGSFilter = QStringLiteral("GS Files (*.gs *.GS);;All Files (*)");

bool isGSName(const QString& path) { return QFileInfo(path).suffix().toUpper() == QStringLiteral("GS"); }

// The hourglass for the scope of a long call, also when it throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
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

TMainForm::TMainForm(MainFormServices services) : services_(std::move(services)) {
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
    layout->addWidget(buildStatusPanel());
    setCentralWidget(central);
    buildMenus();
    resize(871, 511 + menuBar()->sizeHint().height());
    setKeyPreview(true);
    timer1_.setInterval(kLogoMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
}

TMainForm::~TMainForm() {
    mdi_->onActiveFormChange = nullptr;
    // The document windows enter their files in the recent files as they
    // go, so they go while this host is whole.
    for (QMdiSubWindow* child : mdi_->subWindowList()) delete child;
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
    addButton(bar, small, QStringLiteral("SaveBtn") + s, static_cast<int>(Glyph::Save), QStringLiteral("Save File"), [] {});
    addButton(bar, small, small ? QStringLiteral("CloseBtnS") : QStringLiteral("CloseButton"), static_cast<int>(Glyph::Close),
              QStringLiteral("Close File"), [this] {
                  if (QMdiSubWindow* active = mdi_->activeSubWindow()) active->close();
              });
    addButton(bar, small, QStringLiteral("WaveRecBtn") + s, static_cast<int>(Glyph::Record), QStringLiteral("Record a new Wave"),
              [] { GetWaveRecPlugin().ShowModal(); });
    addButton(bar, small, QStringLiteral("GoBtn") + s, static_cast<int>(Glyph::Go), QStringLiteral("Process Source File"), [] {});
    addButton(bar, small, QStringLiteral("SettingsBtn") + s, static_cast<int>(Glyph::Settings), QStringLiteral("Recognition Settings"), [] {});
    addButton(bar, small, QStringLiteral("EquaBtn") + s, static_cast<int>(Glyph::Equalizer), QStringLiteral("Show Equalizer"),
              [] { GetEqualizerPlugin().Show(); });
    addButton(bar, small, QStringLiteral("OptionsBtn") + s, static_cast<int>(Glyph::Options), QStringLiteral("General Options"), [] {});
    addButton(bar, small, QStringLiteral("ArrangeBtn") + s, static_cast<int>(Glyph::Arrange), QStringLiteral("Arrange Windows"),
              [this] { arrange(); });
    addButton(bar, small, QStringLiteral("MixerBtn") + s, static_cast<int>(Glyph::Mixer), QStringLiteral("Mixer Settings"),
              [this] { services_.startMixer(); });
    addButton(bar, small, QStringLiteral("SyncPlayBtn") + s, static_cast<int>(Glyph::SyncPlay), QStringLiteral("Synchronous Playback"), [] {});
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
    buttons_[name] = button;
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
    items_[name] = item;
    return item;
}

void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    auto topMenu = [&](const QString& name, const QString& title, const QString& hint) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        menu->menuAction()->setStatusTip(hint);
        items_[name] = menu->menuAction();
        return menu;
    };
    const auto nothing = [] {};

    QMenu* file = topMenu(QStringLiteral("File1"), QStringLiteral("&File"), QStringLiteral("File related commands"));
    addItem(file, QStringLiteral("FileOpenItem"), QStringLiteral("&Open"), QStringLiteral("Open an existing file"),
            [this] { fileOpenItemClick(); });
    addItem(file, QStringLiteral("Save1"), QStringLiteral("&Save as"), QStringLiteral("Save File"), nothing);
    addItem(file, QStringLiteral("FileCloseItem"), QStringLiteral("&Close"), QStringLiteral("Close current file"),
            [this] { buttons_[QStringLiteral("CloseButton")]->click(); });
    file->addSeparator();
    addItem(file, QStringLiteral("FileNewItem"), QStringLiteral("&Record Wave"), QStringLiteral("Create a new file"),
            [] { GetWaveRecPlugin().ShowModal(); });
    file->addSeparator();
    QMenu* reopen = file->addMenu(QStringLiteral("Reopen"));
    reopen->menuAction()->setObjectName(QStringLiteral("FileReopenItem"));
    items_[QStringLiteral("FileReopenItem")] = reopen->menuAction();
    file->addSeparator();
    addItem(file, QStringLiteral("FileExitItem"), QStringLiteral("E&xit"), QStringLiteral("Exit the application"), [this] { close(); });

    QMenu* process = topMenu(QStringLiteral("Process1"), QStringLiteral("&Process"), QString());
    addItem(process, QStringLiteral("Go1"), QStringLiteral("&Go !"), QString(), nothing);

    QMenu* options = topMenu(QStringLiteral("Options1"), QStringLiteral("&Options"), QString());
    addItem(options, QStringLiteral("RecognitionSettings1"), QStringLiteral("&Recognition Settings"), QString(), nothing);
    addItem(options, QStringLiteral("EQShown"), QStringLiteral("Show Equalizer"), QString(), [] { GetEqualizerPlugin().Show(); });
    options->addSeparator();
    addItem(options, QStringLiteral("InterfaceSettings1"), QStringLiteral("General Options"), QString(), nothing);

    QMenu* window = topMenu(QStringLiteral("Window1"), QStringLiteral("&Window"),
                            QStringLiteral("Window related commands such as Tile and Cascade"));
    addItem(window, QStringLiteral("WindowNewArrange"), QStringLiteral("&Arrange"), QString(), [this] { arrange(); });
    window->addSeparator();
    addItem(window, QStringLiteral("WindowCascadeItem"), QStringLiteral("&Cascade"), QStringLiteral("Arrange windows to overlap"),
            [this] { mdi_->cascadeSubWindows(); });
    addItem(window, QStringLiteral("WindowTileItem"), QStringLiteral("&Tile"), QStringLiteral("Arrange windows without overlap"),
            [this] { mdi_->tileSubWindows(); });
    addItem(window, QStringLiteral("WindowArrangeItem"), QStringLiteral("Arrange &Icons"),
            QStringLiteral("Arrange window icons at bottom of main window"), nothing);
    addItem(window, QStringLiteral("WindowMinimizeItem"), QStringLiteral("&Minimize All"), QStringLiteral("Minimize all windows"),
            [this] { minimizeAll(); });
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
    resize(geometry.size());
    move(geometry.topLeft());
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
        const wGenDataBlock& options = GetGenData().Block;
        animator_->setVisible(options.ShowAnimation != 0);
        animatorS_->setVisible(options.ShowAnimation != 0);
        logoPic_->setVisible(options.ShowAnimation == 0);
        logoPicS_->setVisible(options.ShowAnimation == 0);
        speedPanel_->setVisible(options.LargeIcons != 0);
        speedPanelS_->setVisible(options.LargeIcons == 0);
        services_.midiOut.SelectDevice(static_cast<uint32_t>(options.MidiDevice));
        const QString folder = TempDirFor(QString::fromLocal8Bit(GetGenData().TempDir.c_str()));
        set_temp_dir(hstring(folder.toLocal8Bit().constData()));
    });
    return applied ? 0 : 1;
}

void TMainForm::onShow() {
    GetWaveRecPlugin().AttachForm(services_.recorderForm());
    GetEqualizerPlugin().Attach(&GetAlgorithmData(), smallEQImage_, services_.equalizerForm());
    PluginStore.Register();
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
    for (QMdiSubWindow* child : mdi_->children()) {
        if (!child->close()) return false;
    }
    return true;
}

void TMainForm::onClose(ui::CloseAction& action) {
    action = ui::CloseAction::Hide;
    if (closing_) return;
    closing_ = true;
    // The document windows go first: their destruction records recent files
    // and deletes temporary files before the settings are written.
    for (QMdiSubWindow* child : mdi_->subWindowList()) delete child;
    SaveSettings(TheKuvoReg, GetGenData(), GetAlgorithmData(), PluginStore, placement());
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
    const auto children = mdi_->subWindowList();
    flags.AnyChildOpen = children.isEmpty() ? 0 : 1;
    if (QMdiSubWindow* active = mdi_->activeSubWindow(); active && active->widget()) {
        ActiveChildKind = active->widget()->property(kChildKindProperty).toInt();
    }
    const bool go = ActiveChildKind == ckWave || ActiveChildKind == ckGS;
    const bool save = ActiveChildKind == ckMIDI || ActiveChildKind == ckGS;
    const bool close = flags.AnyChildOpen != 0;
    const bool sync = flags.WaveOpen != 0 && ActiveChildKind == ckMIDI;
    for (const QString& s : {QString(), QStringLiteral("S")}) {
        buttons_[QStringLiteral("GoBtn") + s]->setEnabled(go);
        buttons_[QStringLiteral("OpenBtn") + s]->setEnabled(true);
        buttons_[QStringLiteral("SaveBtn") + s]->setEnabled(save);
        buttons_[QStringLiteral("SyncPlayBtn") + s]->setEnabled(sync);
    }
    buttons_[QStringLiteral("CloseButton")]->setEnabled(close);
    buttons_[QStringLiteral("CloseBtnS")]->setEnabled(close);
    items_[QStringLiteral("Save1")]->setEnabled(save);
    items_[QStringLiteral("FileOpenItem")]->setEnabled(true);
    items_[QStringLiteral("FileCloseItem")]->setEnabled(close);
    items_[QStringLiteral("Go1")]->setEnabled(go);
}

void TMainForm::arrange() {
    // Without a wave window the program's arrangement is a tiling; the
    // layout around a wave window comes with the wave window.
    mdi_->tileSubWindows();
}

void TMainForm::minimizeAll() {
    const auto children = mdi_->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) (*child)->showMinimized();
}

void TMainForm::openReadme(const char* name) {
    const QString path = programDir_.isEmpty() ? QString::fromLatin1(name) : QDir(programDir_).filePath(QString::fromLatin1(name));
    services_.openDocument(path);
}

void TMainForm::fileOpenItemClick() {
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), kOpenFilter);
    if (name.isEmpty()) return;
    repaint();
    OpenFileByName(name);
}

void TMainForm::OpenFileByName(const QString& path) {
    WaitCursor hourglass;
    ui::guarded(QStringLiteral("Error opening file"), [&] {
        // The audio and MIDI windows come later; until then only GS files open.
        if (!isGSName(path)) return;
        auto child = std::make_unique<TGSChild>(*this, path);
        QMdiSubWindow* window = mdi_->addChild(child.get());
        // The GS window has the size of its picture: tiling moves it, never stretches it.
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
        child.release()->show();
    });
}

void TMainForm::OpenCommandLineFiles(const QStringList& arguments) {
    if (arguments.isEmpty()) return;
    for (const QString& argument : arguments) {
        if (QFileInfo(argument).isFile() && isGSName(argument)) OpenFileByName(argument);
    }
    arrange();
}

void TMainForm::AddToRecentFiles(const QString& fileName) {
    recentFiles_.removeAll(fileName);
    recentFiles_.prepend(fileName);
}

bool TMainForm::SaveChildAs(TGenMDIChild& child) {
    if (child.Kind != ckGS) return true;
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), child.FileName, kSaveGSFilter);
    if (name.isEmpty()) return false;
    return child.Save(name);
}

// The recognition run comes with the processing window.
void TMainForm::ProcessChild(TGenMDIChild&) {}

int TMainForm::AskYesNoCancel(const QString& caption, const QString& text) { return ModalYesNoCancel(this, caption, text); }
