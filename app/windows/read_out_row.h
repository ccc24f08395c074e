// The row of a wave window's selection read-outs. While the row is as wide
// as the places the form was drawn with (their right-most edge), each
// read-out keeps its place. A narrower row, as Tile gives a wave window
// beside another window, is shared evenly: each read-out takes an equal
// part of the width, in the order they were added, with its top and height
// as drawn and a label's text centred as a button's is, so no text is cut
// where a part can hold it. Places are pixels in the row. GUI thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <vector>

class QResizeEvent;

class ReadOutRow final : public QWidget {
public:
    explicit ReadOutRow(QWidget* parent = nullptr);

    // Makes `readOut` a child of the row, laid at `place` while the row is
    // wide enough for every place.
    void add(QWidget* readOut, QRect place);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ReadOut {
        QWidget* widget;
        QRect place;
        Qt::Alignment drawnAlignment;  // a label's, else none
    };

    void layOut();

    std::vector<ReadOut> readOuts_;
    int drawnExtent_ = 0;  // the right-most edge of the places
};
