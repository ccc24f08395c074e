// The main window's commands, one QAction each: the menu shows the action,
// and each tool bar's button runs it and is enabled with it, so a command
// disabled once is disabled wherever it appears. One table gives the menu
// items (object name, text, hint) with their commands, another the tool
// bars' buttons in their order (the large and the small bar's names, glyph
// and hint); a command may have only an item or only buttons. The handlers
// are the main window's; each runs guarded. GUI thread.
#pragma once

#include <QString>
#include <functional>
#include <map>

#include "app/shell/pictures.h"

class QAction;
class QWidget;
namespace ui {
class SpeedButton;
}

enum class MainCommand {
    Open,
    Save,
    Close,
    Record,
    Exit,
    Go,
    RecognitionSettings,
    ShowEqualizer,
    Options,
    Arrange,
    Cascade,
    Tile,
    ArrangeIcons,
    MinimizeAll,
    Mixer,
    SyncPlay,
    HelpTopics,
    Features,
    About,
    EnglishReadme,
    RussianReadme,
};

class TMainCommands {
public:
    // One action for each command, owned by `owner`; `handlers` holds one
    // for every command.
    TMainCommands(QWidget& owner, const std::map<MainCommand, std::function<void()>>& handlers);

    QAction* Action(MainCommand command) const { return actions_.at(command); }
    // The buttons of the large or the small tool bar, in their order, added
    // to the layout of `bar` and entered under their names.
    void AddButtons(QWidget& bar, bool small);
    // By the menu item's object name; null for a name no command has.
    QAction* FindItem(const QString& name) const;
    // By the button's object name; null for a name no button has.
    ui::SpeedButton* FindButton(const QString& name) const;

private:
    std::map<MainCommand, QAction*> actions_;
    std::map<QString, QAction*> items_;
    std::map<QString, ui::SpeedButton*> buttons_;
};
