// The main window's workspace for document windows.
//
// documentWindows() lists the document windows as the class library does: the
// active (front) one first, then each one behind it (Qt's stacking list runs
// from the back). OnActiveFormChange runs whenever the active document window
// may have changed: a sub-window activated, the focus moved, or a document
// window destroyed (after it has left the list). arrangeIcons puts the
// minimised ones side by side along the bottom, in the order they were made,
// a row above for those that do not fit. cascade moves the others down and to
// the right of each other, the active one in front, and keeps their sizes, so
// no window shrinks below the size its content needs. tile lays them side by
// side without overlap, the active one at the top left, or cascades them when
// they cannot all fit so. Both keep every window inside the workspace as it
// is: neither grows the workspace nor the main window around it. The
// background is tiled with a picture over the workspace colour.
//
// Closing every document window at once asks each one first and closes them
// only when none refused, so a Cancel keeps every window as it was. GUI
// thread.
#pragma once

#include <QImage>
#include <QList>
#include <QMdiArea>
#include <functional>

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

class MdiArea final : public QMdiArea {
public:
    explicit MdiArea(QWidget* parent = nullptr);
    // Leaves every signal first: the sub-windows are destroyed after this
    // object has stopped being an MdiArea.
    ~MdiArea() override;

    // Adds a document window; Qt makes its sub-window.
    QMdiSubWindow* addChild(QWidget* child);
    // Adds a document window with `border` and shows it at the size it was
    // made with, measured as `extent` says.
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
    // Makes `window` the active one, restored first when it is minimised, as
    // picking it from a window list does.
    void bringToFront(QMdiSubWindow* window);
    // The workspace colour, with `tile` repeated over it from the top left
    // (an empty tile: the colour alone).
    void setBackgroundTile(const QImage& tile);

    std::function<void()> onActiveFormChange;

private:
    void activeFormChanged();
    void activeFormChangedLater();
};

}  // namespace ui
