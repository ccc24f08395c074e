// The equalizer window as far as the plugin needs it: the 84 coefficients it
// edits and its on-top switch. The drawn curve comes with the window itself.
// GUI thread only.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "engine/algorithm_data.h"

class QCheckBox;

class TEquaForm : public QDialog {
public:
    explicit TEquaForm(QWidget* parent = nullptr);

    std::array<int32_t, eq_band_count> Values{};

    // The on-top style and the check mark together.
    void SetOnTop(bool on);
    bool OnTop() const;

private:
    void OntopClick();

    QCheckBox* ontop_;
};
