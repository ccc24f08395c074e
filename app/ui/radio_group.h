// The class library's radio group: a framed group of radio buttons laid out
// in columns, with an item index (-1: none selected) and OnClick whenever an
// item becomes selected, by the user or by code. OnClick runs guarded. GUI
// thread.
#pragma once

#include <QGroupBox>
#include <QStringList>

#include "app/ui/controls.h"

class QButtonGroup;
class QRadioButton;

namespace ui {

class RadioGroup final : public QGroupBox {
public:
    RadioGroup(const QString& title, const QStringList& items, int columns = 1, QWidget* parent = nullptr);

    int itemIndex() const;
    // An index outside the items clears the selection.
    void setItemIndex(int index);
    QRadioButton* item(int index) const;
    Handler onClick;

private:
    QButtonGroup* group_;
};

}  // namespace ui
