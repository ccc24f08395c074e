/*
 * Lays the items out as radio buttons in a grid filled column by column. Each button's id in an
 * exclusive QButtonGroup is its item index, so checkedId is the item index, and -1 when no button
 * is checked.
 */
#include "app/ui/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include "app/ui/guard.h"

namespace ui {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    // Rounds up: 5 items in 2 columns give 3 per column, so item 4 lands at row 1, column 1.
    const int perColumn = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        layout->addWidget(button, i % perColumn, i / perColumn);
    }
    // Switching items toggles two buttons; only the one turned on runs onClick, so each change
    // calls it once.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && onClick) guarded(onClick);
    });
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go.
    group_->setExclusive(false);
    for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
    group_->setExclusive(true);
}

QRadioButton* RadioGroup::item(int index) const { return static_cast<QRadioButton*>(group_->button(index)); }

}  // namespace ui
