/*
 * Builds the splash, closes it on its timer or a click, and once it is destroyed hands the
 * keyboard to its heir. The constructor sets the window's flags, picture and a running close
 * timer. onCreate centres and paints it at once, and onClose lets the form free itself, which
 * emits the destroyed signal that wakes the heir.
 */
#include "app/shell/logo_form.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "app/shell/pictures.h"
#include "app/ui/canvas.h"

namespace {

// Runs only after the splash is destroyed. A heir that is hidden is left alone; otherwise its last
// focused child gets the focus, or the heir itself when it has none.
void takeTheKeyboardAfterTheSplash(QWidget* heir) {
    // A dialog that asks (a file that failed to open) keeps the keyboard.
    if (!heir->isVisible() || QApplication::activeModalWidget()) return;
    heir->activateWindow();
    QWidget* focus = heir->focusWidget();
    (focus ? focus : heir)->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace

TLogoForm::TLogoForm(QWidget* heir) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    // The heir's own object owns the connection: a heir that is gone first
    // takes nothing.
    if (heir) connect(this, &QObject::destroyed, heir, [heir] { takeTheKeyboardAfterTheSplash(heir); });
    setWindowTitle(QStringLiteral("KUVO Splash"));
    setFixedSize(329, 510);
    setHelpContext(10200);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(ui::toQRgb(kSplashColour)));
    setPalette(colours);
    setAutoFillBackground(true);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(SplashPicture(size())));
    picture->setScaledContents(true);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    timer_.setObjectName(QStringLiteral("CloseTimer"));
    timer_.setInterval(kShowMs);
    connect(&timer_, &QTimer::timeout, this, [this] { closeSplash(); });
    timer_.start();
}

void TLogoForm::onCreate() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Subtracting the window's own centre puts the window's centre on the primary screen's
        // centre; with no primary screen the window stays where it is.
        move(screen->geometry().center() - rect().center());
    }
    show();
    repaint();
    // Pending paint and show events run before start-up goes on, so the splash appears at once;
    // user input events are left queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Freeing the form rather than hiding it is what emits the destroyed signal that the heir's
// connection waits for.
void TLogoForm::onClose(ui::CloseAction& action) { action = ui::CloseAction::Free; }

void TLogoForm::mousePressEvent(QMouseEvent*) { closeSplash(); }

void TLogoForm::closeSplash() {
    // Stopping the timer first keeps a tick that is already due from closing the splash a second
    // time.
    timer_.stop();
    close();
}
