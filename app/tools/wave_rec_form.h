// The wave recorder dialog as far as the plugin needs it: the device, the
// rate list (11025, 22050, 44100), mono or stereo, 8 or 16 bits and whether
// recordings go to temporary files. Recording itself comes with the dialog's
// own issue. GUI thread only.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QRadioButton;

class TWaveRecForm : public QDialog {
public:
    explicit TWaveRecForm(QWidget* parent = nullptr);

    int32_t DeviceIndex = 0;  // 0 "Wave Mapper", i the input device i - 1
    uint8_t RecordToTemp = 1;

    QComboBox* RateCombo;
    QRadioButton* MonoRB;
    QRadioButton* StereoRB;
    QRadioButton* RB8;
    QRadioButton* RB16;
};
