#include "app/shell/main_commands.h"

#include <QAction>
#include <QLayout>
#include <QWidget>

#include "app/ui/controls.h"
#include "app/ui/guard.h"

namespace {

struct CommandEntry {
    MainCommand command;
    // The menu item; a null name: the tool bars only.
    const char* item;
    const char* text;
    const char* itemHint;
    // The buttons on the large and the small bar; a null name: the menu only.
    const char* button;
    const char* smallButton;
    Glyph glyph;
    const char* buttonHint;
};

constexpr CommandEntry kCommands[] = {
    {MainCommand::Open, "FileOpenItem", "&Open", "Open an existing file", "OpenBtn", "OpenBtnS", Glyph::Open,
     "Open Audio or MIDI File"},
    {MainCommand::Save, "Save1", "&Save as", "Save File", "SaveBtn", "SaveBtnS", Glyph::Save, "Save File"},
    {MainCommand::Close, "FileCloseItem", "&Close", "Close current file", "CloseButton", "CloseBtnS", Glyph::Close,
     "Close File"},
    {MainCommand::Record, "FileNewItem", "&Record Wave", "Create a new file", "WaveRecBtn", "WaveRecBtnS",
     Glyph::Record, "Record a new Wave"},
    {MainCommand::Exit, "FileExitItem", "E&xit", "Exit the application", nullptr, nullptr, Glyph::Open, nullptr},
    {MainCommand::Go, "Go1", "&Go !", "", "GoBtn", "GoBtnS", Glyph::Go, "Process Source File"},
    {MainCommand::RecognitionSettings, "RecognitionSettings1", "&Recognition Settings", "", "SettingsBtn",
     "SettingsBtnS", Glyph::Settings, "Recognition Settings"},
    {MainCommand::ShowEqualizer, "EQShown", "Show Equalizer", "", "EquaBtn", "EquaBtnS", Glyph::Equalizer,
     "Show Equalizer"},
    {MainCommand::Options, "InterfaceSettings1", "General Options", "", "OptionsBtn", "OptionsBtnS", Glyph::Options,
     "General Options"},
    {MainCommand::Arrange, "WindowNewArrange", "&Arrange", "", "ArrangeBtn", "ArrangeBtnS", Glyph::Arrange,
     "Arrange Windows"},
    {MainCommand::Cascade, "WindowCascadeItem", "&Cascade", "Arrange windows to overlap", nullptr, nullptr,
     Glyph::Open, nullptr},
    {MainCommand::Tile, "WindowTileItem", "&Tile", "Arrange windows without overlap", nullptr, nullptr, Glyph::Open,
     nullptr},
    {MainCommand::ArrangeIcons, "WindowArrangeItem", "Arrange &Icons", "Arrange window icons at bottom of main window",
     nullptr, nullptr, Glyph::Open, nullptr},
    {MainCommand::MinimizeAll, "WindowMinimizeItem", "&Minimize All", "Minimize all windows", nullptr, nullptr,
     Glyph::Open, nullptr},
    {MainCommand::Mixer, nullptr, nullptr, nullptr, "MixerBtn", "MixerBtnS", Glyph::Mixer, "Mixer Settings"},
    {MainCommand::SyncPlay, nullptr, nullptr, nullptr, "SyncPlayBtn", "SyncPlayBtnS", Glyph::SyncPlay,
     "Synchronous Playback"},
    {MainCommand::HelpTopics, "HelpTopics1", "Help Topics", "", nullptr, nullptr, Glyph::Open, nullptr},
    {MainCommand::Features, "Features1", "Features", "", nullptr, nullptr, Glyph::Open, nullptr},
    {MainCommand::About, "HelpAboutItem", "&About", "", nullptr, nullptr, Glyph::Open, nullptr},
    {MainCommand::EnglishReadme, "EnglishReadme1", "English Readme", "", nullptr, nullptr, Glyph::Open, nullptr},
    {MainCommand::RussianReadme, "ReadMe1", "Russian Readme", "", nullptr, nullptr, Glyph::Open, nullptr},
};

const CommandEntry& entryOf(MainCommand command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.command == command) return entry;
    }
    throw "Unknown command";
}

}  // namespace

TMainCommands::TMainCommands(QWidget& owner, const std::map<MainCommand, std::function<void()>>& handlers) {
    for (const CommandEntry& entry : kCommands) {
        auto* action = new QAction(&owner);
        if (entry.item) {
            action->setObjectName(QString::fromLatin1(entry.item));
            action->setText(QString::fromLatin1(entry.text));
            action->setStatusTip(QString::fromLatin1(entry.itemHint));
            items_[action->objectName()] = action;
        }
        const std::function<void()> handler = handlers.at(entry.command);
        QObject::connect(action, &QAction::triggered, &owner, [handler] { ui::guarded(handler); });
        actions_[entry.command] = action;
    }
}

ui::SpeedButton* TMainCommands::AddButton(QWidget& bar, MainCommand command, bool small) {
    const CommandEntry& entry = entryOf(command);
    QAction* action = Action(command);
    auto* button = new ui::SpeedButton(&bar);
    button->setObjectName(QString::fromLatin1(small ? entry.smallButton : entry.button));
    const QSize size = small ? QSize(28, 29) : QSize(50, 50);
    button->setFixedSize(size);
    button->setIconSize(size - QSize(6, 6));
    button->setIcon(GlyphIcon(entry.glyph, button->iconSize()));
    const QString hint = QString::fromLatin1(entry.buttonHint);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setEnabled(action->isEnabled());
    button->onClick = [action] { action->trigger(); };
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    bar.layout()->addWidget(button);
    buttons_[button->objectName()] = button;
    return button;
}

QAction* TMainCommands::FindItem(const QString& name) const {
    const auto found = items_.find(name);
    return found == items_.end() ? nullptr : found->second;
}

ui::SpeedButton* TMainCommands::FindButton(const QString& name) const {
    const auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}
