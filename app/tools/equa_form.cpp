#include "app/tools/equa_form.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

TEquaForm::TEquaForm(QWidget* parent) : QDialog(parent), ontop_(new QCheckBox("On Top", this)) {
    setWindowTitle("Equalizer");
    Values.fill(eq_max);
    auto* hide = new QPushButton("Hide EQ", this);
    hide->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ontop_);
    layout->addWidget(hide);
    connect(ontop_, &QCheckBox::clicked, this, [this] { OntopClick(); });
    connect(hide, &QPushButton::clicked, this, [this] { close(); });
}

void TEquaForm::SetOnTop(bool on) {
    ontop_->setChecked(on);
    OntopClick();
}

bool TEquaForm::OnTop() const { return (windowFlags() & Qt::WindowStaysOnTopHint) != 0; }

void TEquaForm::OntopClick() {
    const bool on = ontop_->isChecked();
    if (OnTop() == on) return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window's flags hides it.
    if (shown) show();
}
