/*
 * Builds the main window's actions from a table of menu items and a table of tool-bar buttons. The
 * constructor makes one QAction per handler, each running its handler guarded, and then names and
 * labels the actions that have menu items. AddButtons adds one SpeedButton per table row to a bar;
 * the button triggers its command's action and follows that action's enabled state. The finders
 * look items and buttons up by object name, so the two bars' buttons are told apart by their
 * separate names.
 */
#include "app/shell/main_commands.h"

#include <QAction>
#include <QLayout>
#include <QWidget>

#include "app/ui/controls.h"
#include "app/ui/guard.h"

namespace {

// One menu item: the command whose action it dresses, the action's object name, its text with '&'
// before the mnemonic letter, and its status tip, which may be empty.
struct ItemEntry {
    MainCommand command;
    const char* name;
    const char* text;
    const char* hint;
};

// The menu items, each with its command.
constexpr ItemEntry kItems[] = {
    {MainCommand::Open, "FileOpenItem", "&Open", "Open an existing file"},
    {MainCommand::Save, "Save1", "&Save as", "Save File"},
    {MainCommand::Close, "FileCloseItem", "&Close", "Close current file"},
    {MainCommand::Record, "FileNewItem", "&Record Wave", "Create a new file"},
    {MainCommand::Exit, "FileExitItem", "E&xit", "Exit the application"},
    {MainCommand::Go, "Go1", "&Go !", ""},
    {MainCommand::RecognitionSettings, "RecognitionSettings1", "&Recognition Settings", ""},
    {MainCommand::ShowEqualizer, "EQShown", "Show Equalizer", ""},
    {MainCommand::Options, "InterfaceSettings1", "General Options", ""},
    {MainCommand::Arrange, "WindowNewArrange", "&Arrange", ""},
    {MainCommand::Cascade, "WindowCascadeItem", "&Cascade", "Arrange windows to overlap"},
    {MainCommand::Tile, "WindowTileItem", "&Tile", "Arrange windows without overlap"},
    {MainCommand::ArrangeIcons, "WindowArrangeItem", "Arrange &Icons", "Arrange window icons at bottom of main window"},
    {MainCommand::MinimizeAll, "WindowMinimizeItem", "&Minimize All", "Minimize all windows"},
    {MainCommand::HelpTopics, "HelpTopics1", "Help Topics", ""},
    {MainCommand::Features, "Features1", "Features", ""},
    {MainCommand::About, "HelpAboutItem", "&About", ""},
    {MainCommand::EnglishReadme, "EnglishReadme1", "English Readme", ""},
    {MainCommand::RussianReadme, "ReadMe1", "Russian Readme", ""},
};

// One tool-bar button. The command's action supplies the button's behaviour; the row gives the
// bar-specific object names, the glyph and the hint.
struct ButtonEntry {
    MainCommand command;
    const char* name;       // on the large bar
    const char* smallName;  // on the small bar
    Glyph glyph;
    const char* hint;
};

// The tool bars' buttons, in their order on the bars.
constexpr ButtonEntry kButtons[] = {
    {MainCommand::Open, "OpenBtn", "OpenBtnS", Glyph::Open, "Open Audio or MIDI File"},
    {MainCommand::Save, "SaveBtn", "SaveBtnS", Glyph::Save, "Save File"},
    {MainCommand::Close, "CloseButton", "CloseBtnS", Glyph::Close, "Close File"},
    {MainCommand::Record, "WaveRecBtn", "WaveRecBtnS", Glyph::Record, "Record a new Wave"},
    {MainCommand::Go, "GoBtn", "GoBtnS", Glyph::Go, "Process Source File"},
    {MainCommand::RecognitionSettings, "SettingsBtn", "SettingsBtnS", Glyph::Settings, "Recognition Settings"},
    {MainCommand::ShowEqualizer, "EquaBtn", "EquaBtnS", Glyph::Equalizer, "Show Equalizer"},
    {MainCommand::Options, "OptionsBtn", "OptionsBtnS", Glyph::Options, "General Options"},
    {MainCommand::Arrange, "ArrangeBtn", "ArrangeBtnS", Glyph::Arrange, "Arrange Windows"},
    {MainCommand::Mixer, "MixerBtn", "MixerBtnS", Glyph::Mixer, "Mixer Settings"},
    {MainCommand::SyncPlay, "SyncPlayBtn", "SyncPlayBtnS", Glyph::SyncPlay, "Synchronous Playback"},
};

}  // namespace

TMainCommands::TMainCommands(QWidget& owner, const std::map<MainCommand, std::function<void()>>& handlers) {
    // A command has an action only if `handlers` has an entry for it.
    for (const auto& [command, handler] : handlers) {
        auto* action = new QAction(&owner);
        // The handler is copied into the lambda, so the map passed in need not outlive the
        // actions. The owner is the context, so the connection ends when the owner goes.
        QObject::connect(action, &QAction::triggered, &owner, [handler] { ui::guarded(handler); });
        actions_[command] = action;
    }
    for (const ItemEntry& entry : kItems) {
        // at() throws std::out_of_range for a command that has no handler, so each command in
        // kItems needs one.
        QAction* action = Action(entry.command);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setText(QString::fromLatin1(entry.text));
        action->setStatusTip(QString::fromLatin1(entry.hint));
        // With a duplicate object name, insert_or_assign keeps the later action.
        items_.insert_or_assign(action->objectName(), action);
    }
}

// Each call makes new buttons. Calling it twice for the same bar size re-enters the same names,
// and the later buttons replace the earlier ones in the lookup.
void TMainCommands::AddButtons(QWidget& bar, bool small) {
    for (const ButtonEntry& entry : kButtons) {
        // As in the constructor, a command here that has no handler makes at() throw.
        QAction* action = Action(entry.command);
        auto* button = new ui::SpeedButton(&bar);
        button->setObjectName(QString::fromLatin1(small ? entry.smallName : entry.name));
        // The icon is 6 pixels smaller than the button in each direction, leaving a 3-pixel
        // border: a 50x50 button gets a 44x44 icon, and a 28x29 button gets a 22x23 one.
        const QSize size = small ? QSize(28, 29) : QSize(50, 50);
        button->setFixedSize(size);
        button->setIconSize(size - QSize(6, 6));
        button->setIcon(GlyphIcon(entry.glyph, button->iconSize()));
        const QString hint = QString::fromLatin1(entry.hint);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        // The button starts with the action's current state; the changed connection below then
        // keeps the two in step.
        button->setEnabled(action->isEnabled());
        // Clicking goes through the action, so the same guarded handler runs as for the menu item.
        button->onClick = [action] { action->trigger(); };
        // The button is the context object, so this connection ends when the button is deleted and
        // never touches a dead button.
        QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        bar.layout()->addWidget(button);
        buttons_.insert_or_assign(button->objectName(), button);
    }
}

QAction* TMainCommands::FindItem(const QString& name) const {
    // std::map does the lookup with QString's operator<, so names are matched exactly and case
    // counts.
    const auto found = items_.find(name);
    return found == items_.end() ? nullptr : found->second;
}

ui::SpeedButton* TMainCommands::FindButton(const QString& name) const {
    const auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}
