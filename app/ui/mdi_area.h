// The main window's workspace for document windows.
//
// documentWindows() lists the document windows as the class library does: the
// active (front) one first, then each one behind it (Qt's stacking list runs
// from the back). OnActiveFormChange runs whenever the active document window
// may have changed: a sub-window activated, the focus moved, or a document
// window destroyed (after it has left the list).
//
// A new document window opens at the next place of a cascade of new windows,
// wholly inside the workspace wherever it fits there (`NextDefaultPlace`):
// Qt's own placement put it beside the others, past the edge.
//
// The workspace shows scroll bars while a document window lies beyond one of
// its edges, left and above included, and they reach every window; scrolling
// moves the windows over a background that stays in place (the workspace
// colour, with a picture tiled over it from the top left). The arrangements
// scroll back to the origin first and lay the windows out over the workspace
// as it is without scroll bars: neither grows the workspace nor the main
// window around it. arrangeIcons puts the minimised ones side by side along
// the bottom, in the order they were made, a row above for those that do not
// fit. cascade moves the others, the active one in front, each a caption's
// height down and right of the one behind it, so every caption stays
// uncovered; it keeps a fixed window's size and shrinks a sizeable one to the
// room left from its place, never below the least frame its content needs,
// and the windows may reach past the right and bottom edges. tile lays them
// side by side inside the workspace without overlap, the active one at the
// top left, in a grid of equal cells or else in rows of their own heights,
// and cascades them only when they fit neither way at their least frames
// and fixed sizes.
//
// Closing every document window at once asks each one first and closes them
// only when none refused, so a Cancel keeps every window as it was. GUI
// thread.
#pragma once

#include <QImage>
#include <QList>
#include <QMdiArea>
#include <QPoint>
#include <functional>
#include <optional>

class QMdiSubWindow;

namespace ui {

// The frames a document window can have.
enum class ChildBorder {
    // The user resizes it; minimise and maximise boxes.
    Sizeable,
    // It keeps the size it was made with, whatever arranges it; the system
    // menu and a minimise box. Minimised, it shrinks to its caption bar.
    SingleFixed,
};

// What the size a document window was made with measures.
enum class ChildExtent {
    // Its content; the frame and caption come around it.
    Content,
    // The whole window, frame and caption included.
    WholeWindow,
};

// The least frame a document window's content needs: its own least size or
// its layout's, whichever is larger. Tile, Cascade and Arrange never make a
// sizeable window smaller.
QSize LeastFrame(const QMdiSubWindow& window);

class MdiArea final : public QMdiArea {
public:
    explicit MdiArea(QWidget* parent = nullptr);
    // Leaves every signal first: the sub-windows are destroyed after this
    // object has stopped being an MdiArea.
    ~MdiArea() override;

    // Adds a document window; Qt makes its sub-window.
    QMdiSubWindow* addChild(QWidget* child);
    // Adds a document window with `border` and shows it at the size it was
    // made with, measured as `extent` says, at the next place of the cascade
    // of new windows (`NextDefaultPlace`) in the workspace as it shows.
    QMdiSubWindow* showChild(QWidget* child, ChildBorder border, ChildExtent extent = ChildExtent::Content);
    QList<QMdiSubWindow*> documentWindows() const;
    // Asks each document window's close query, front to back, until one
    // refuses; closes none. True when all agreed.
    bool childrenAgreeToClose() const;
    // Closes every document window that agreed, without asking again.
    void closeAgreedChildren();
    void arrangeIcons();
    void cascade();
    void tile();
    // Scrolls back to the workspace's origin, so that a place given in the
    // viewport's coordinates is one in the workspace's own.
    void scrollToOrigin();
    // Makes `window` the active one, restored first when it is minimised, as
    // picking it from a window list does.
    void bringToFront(QMdiSubWindow* window);
    // The workspace colour, with `tile` repeated over it from the top left
    // (an empty tile: the colour alone).
    void setBackgroundTile(const QImage& tile);

    std::function<void()> onActiveFormChange;

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    void activeFormChanged();
    void activeFormChangedLater();

    // Where the document window shown last opened; none while the
    // workspace has been empty since.
    std::optional<QPoint> defaultPlace_;
};

}  // namespace ui
