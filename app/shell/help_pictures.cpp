/*
 * The picture of a name comes only from the page's document resources, which it takes as a pixmap,
 * an image or bytes to decode. Any other value, or one that decodes to nothing, shows the missing
 * picture. The size and the drawing both come from that same lookup.
 */
#include "app/shell/help_pictures.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

namespace {

// The picture of the name the format holds, as the window read it.
QPixmap pictureOf(const QTextDocument* page, const QTextFormat& format) {
    // The format's image name is the key the page's resources are kept under.
    const QVariant value = page->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
    QPixmap picture;
    if (value.userType() == QMetaType::QPixmap) {
        picture = qvariant_cast<QPixmap>(value);
    } else if (value.userType() == QMetaType::QImage) {
        picture = QPixmap::fromImage(qvariant_cast<QImage>(value));
    } else if (value.userType() == QMetaType::QByteArray) {
        picture.loadFromData(value.toByteArray());
    }
    // A style sheet's text or undecodable bytes leave the pixmap null.
    return picture.isNull() ? MissingHelpPicture() : picture;
}

}  // namespace

QPixmap MissingHelpPicture() {
    // White ground, a grey one-pixel frame on the outermost ring, and a red cross two pixels wide
    // from (4,4) to (11,11).
    QPixmap picture(16, 16);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, 15, 15);
    painter.setPen(QPen(QColor(192, 0, 0), 2));
    painter.drawLine(4, 4, 11, 11);
    painter.drawLine(11, 4, 4, 11);
    return picture;
}

QSizeF THelpPictures::intrinsicSize(QTextDocument* page, int, const QTextFormat& format) {
    const QTextImageFormat image = format.toImageFormat();
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    // With both given, the picture is not looked up at all.
    if (hasWidth && hasHeight) return {image.width(), image.height()};
    const QSizeF own = pictureOf(page, format).deviceIndependentSize();
    // A width of 32 on a picture of 16 x 8 gives 32 x 16.
    if (hasWidth) return {image.width(), image.width() * own.height() / own.width()};
    if (hasHeight) return {image.height() * own.width() / own.height(), image.height()};
    return own;
}

void THelpPictures::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* page, int, const QTextFormat& format) {
    const QPixmap picture = pictureOf(page, format);
    // The whole picture is scaled into the rectangle the layout gave it.
    painter->drawPixmap(rect, picture, picture.rect());
}
