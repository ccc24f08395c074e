// How the help window draws a page's pictures: from what the window read for
// each of them and from nothing else. Qt's own drawing opens a picture's file
// by itself whenever what it is given is no picture, as when one file is
// named by a page both as a style sheet and as a picture (the document keeps
// one value a name, the sheet's text). A name without a picture shows the
// missing picture. GUI thread; owned by the browser whose document it draws.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QTextObjectInterface>

// What a help page shows in place of a picture it cannot show: a framed
// cross of 16 x 16 pixels.
QPixmap MissingHelpPicture();

class THelpPictures final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    // The picture's own size in pixels, or the width and height the page
    // gives it (one of them alone keeps its proportions).
    QSizeF intrinsicSize(QTextDocument* page, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* page, int position,
                    const QTextFormat& format) override;
};
