// The program's message boxes: Qt's box, wide enough for the window manager
// to write the whole caption beside its icon and buttons (Qt sizes the box
// to its text, and a short text under a long caption left the caption cut
// short), and centred over the window it belongs to. GUI thread.
#pragma once

#include <QMessageBox>

namespace ui {

class MessageBox final : public QMessageBox {
public:
    MessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons, QWidget* parent);

    // The least width whose caption bar shows the whole caption.
    int captionWidth() const;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace ui
