/*
 * Builds one tool bar as a fixed-height row: the commands' buttons, a stretch, then a fixed-size
 * panel at the right end holding two click labels stacked on the same rectangle. The labels are
 * the still logo, which starts hidden, and the animated logo, which shows frame 0. LogoBarFrame
 * serves the animation's later frames from two caches, one per bar size, each built on first use.
 */
#include "app/shell/main_tool_bar.h"

#include <QHBoxLayout>
#include <vector>

#include "app/shell/click_label.h"
#include "app/shell/main_commands.h"
#include "app/shell/pictures.h"

namespace {

const QString kLogoHint = QStringLiteral("KUVO 2.7 - recorded music into MIDI");
const QSize kLogoSize(65, 62);
const QSize kLogoSizeS(30, 29);

// Converts each of the kLogoFrameCount images at the given size once; LogoBarFrame keeps the
// result.
std::vector<QPixmap> logoFrames(QSize size) {
    std::vector<QPixmap> frames;
    for (int frame = 0; frame < kLogoFrameCount; ++frame) frames.push_back(QPixmap::fromImage(LogoFrame(frame, size)));
    return frames;
}

}  // namespace

const QPixmap& LogoBarFrame(int frame, bool small) {
    // Function-local statics: each size's frames are made on the first call and live for the
    // program's life, so the returned reference stays valid.
    static const std::vector<QPixmap> large = logoFrames(kLogoSize);
    static const std::vector<QPixmap> smallFrames = logoFrames(kLogoSizeS);
    return (small ? smallFrames : large)[static_cast<size_t>(frame)];
}

TMainToolBar BuildMainToolBar(QWidget& parent, TMainCommands& commands, bool small,
                              const std::function<void()>& logoClick) {
    TMainToolBar made;
    auto* bar = new QWidget(&parent);
    made.bar = bar;
    bar->setObjectName(small ? QStringLiteral("SpeedPanelS") : QStringLiteral("SpeedPanel"));
    // The heights fit the logo sizes, 62 and 29 pixels, plus the row's 2-pixel top and bottom
    // margins.
    bar->setFixedHeight(small ? 35 : 68);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(small ? 2 : 4);
    commands.AddButtons(*bar, small);
    row->addStretch(1);
    const QSize logoSize = small ? kLogoSizeS : kLogoSize;
    auto* logoPanel = new QWidget(bar);
    logoPanel->setFixedSize(logoSize);
    // Both labels get the same geometry at (0,0) inside the logo panel, so they overlap and only
    // hiding one of them decides which picture shows.
    auto makeLogo = [&](const QString& name, const QPixmap& picture) {
        auto* logo = new TClickLabel(logoPanel);
        logo->setObjectName(name);
        logo->setGeometry(QRect(QPoint(0, 0), logoSize));
        logo->setPixmap(picture);
        logo->setScaledContents(true);
        logo->setToolTip(kLogoHint);
        logo->setStatusTip(kLogoHint);
        logo->onClick = logoClick;
        return logo;
    };
    made.stillLogo =
        makeLogo(small ? QStringLiteral("LogoPicS") : QStringLiteral("LogoPic"), QPixmap::fromImage(StillLogo(logoSize)));
    made.animatedLogo =
        makeLogo(small ? QStringLiteral("RxGIFAnimator1S") : QStringLiteral("RxGIFAnimator1"), LogoBarFrame(0, small));
    // Hidden from the start, so the animated logo's frame 0 is what first shows.
    made.stillLogo->hide();
    row->addWidget(logoPanel);
    return made;
}
