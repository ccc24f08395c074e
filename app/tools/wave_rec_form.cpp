#include "app/tools/wave_rec_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TWaveRecForm::TWaveRecForm(QWidget* parent)
    : QDialog(parent),
      RateCombo(new QComboBox(this)),
      MonoRB(new QRadioButton("Mono", this)),
      StereoRB(new QRadioButton("Stereo", this)),
      RB8(new QRadioButton("8 bit", this)),
      RB16(new QRadioButton("16 bit", this)) {
    setWindowTitle("Wave Recorder");
    RateCombo->addItems({"11025", "22050", "44100"});
    RateCombo->setCurrentIndex(1);
    auto* channels = new QButtonGroup(this);
    channels->addButton(MonoRB);
    channels->addButton(StereoRB);
    auto* bits = new QButtonGroup(this);
    bits->addButton(RB8);
    bits->addButton(RB16);
    MonoRB->setChecked(true);
    RB16->setChecked(true);
    auto* close_button = new QPushButton("Close", this);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{RateCombo, MonoRB, StereoRB, RB8, RB16, close_button})
        layout->addWidget(w);
    connect(close_button, &QPushButton::clicked, this, [this] { reject(); });
}
