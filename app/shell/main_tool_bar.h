// One of the main window's two tool bars ("SpeedPanel" with large icons,
// "SpeedPanelS" with small ones): the commands' buttons in their order, then
// the logo at the right end, as a still picture and as the first frame of
// its animation (the still one hidden; the options choose which shows). A
// click on either picture runs the handler given. GUI thread.
#pragma once

#include <QPixmap>
#include <functional>

class QLabel;
class QWidget;
class TMainCommands;

struct TMainToolBar {
    QWidget* bar = nullptr;
    QLabel* stillLogo = nullptr;
    QLabel* animatedLogo = nullptr;
};

TMainToolBar BuildMainToolBar(QWidget& parent, TMainCommands& commands, bool small,
                              const std::function<void()>& logoClick);

// A frame of the animated logo at the large or the small bar's size.
const QPixmap& LogoBarFrame(int frame, bool small);
