/*
 * Builds the about box from children placed at fixed positions on a 388 by 391 dialog: a scaled
 * background, the logo, centred text lines and a clickable close picture. The version label shows
 * kDesignVersionLine until onCreate puts in the text given to the constructor.
 */
#include "app/shell/about_box.h"

#include <QLabel>
#include <QMouseEvent>

#include "app/shell/pictures.h"
#include "app/shell/version.h"

namespace {

// A picture that closes its box when clicked.
class ClickPicture final : public QLabel {
public:
    ClickPicture(ui::Dialog* box, QWidget* parent) : QLabel(parent), box_(box) {}

protected:
    // Any mouse button closes the box by setting the modal result to OK.
    void mousePressEvent(QMouseEvent*) override { box_->setModalResult(ui::mrOk); }

private:
    ui::Dialog* box_;
};

QLabel* addCentredLine(QWidget* parent, const QString& text, int pixels, int top, bool bold = false) {
    auto* line = new QLabel(text, parent);
    QFont font = line->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    line->setFont(font);
    line->setAlignment(Qt::AlignCenter);
    // The line spans the parent's full width and is twice the pixel size tall, so the 28-pixel
    // title covers rows 156 to 211.
    line->setGeometry(0, top, parent->width(), pixels * 2);
    line->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    return line;
}

}  // namespace

TAboutBox::TAboutBox(const QString& fileVersion, QWidget* parent) : ui::Dialog(parent), fileVersion_(fileVersion) {
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(388, 391);
    setHelpContext(11100);
    auto* background = new QLabel(this);
    background->setGeometry(rect());
    background->setPixmap(QPixmap::fromImage(AboutBackground(size())));
    background->setScaledContents(true);
    auto* logo = new QLabel(this);
    // Centred horizontally: (388 - 130) / 2 = 129.
    logo->setGeometry((width() - 130) / 2, 24, 130, 124);
    logo->setPixmap(QPixmap::fromImage(StillLogo(logo->size())));
    addCentredLine(this, QStringLiteral("KUVO"), 28, 156, true);
    addCentredLine(this, QStringLiteral("KUVO - Kestrelvandomires System"), 11, 206);
    addCentredLine(this, QStringLiteral("Transcribes recorded music into MIDI"), 15, 230);
    verLabel_ = addCentredLine(this, QString::fromLatin1(kDesignVersionLine), 15, 262, true);
    auto* close = new ClickPicture(this, this);
    close->setGeometry((width() - 62) / 2, 345, 62, 28);
    close->setPixmap(QPixmap::fromImage(ClosePicture(close->size())));
    close->setCursor(Qt::PointingHandCursor);
}

// Replaces the design-time line with VersionLine of the text given to the constructor.
void TAboutBox::onCreate() { verLabel_->setText(VersionLine(fileVersion_)); }

QString TAboutBox::versionLine() const { return verLabel_->text(); }
