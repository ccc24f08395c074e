// The modal "Recognition Settings" dialog: the 18 parameters of the
// recognition settings record on three pages, edited through a copy of the
// record taken at every showing. OK range-checks the controls into the copy
// in parameter id order (the first value out of its range is shown under
// "Error" with the record's own text and keeps the dialog open), then puts
// the whole copy, equalizer curve included, into the record and, while the
// options ask for auto-saving of the recognition settings, writes it to the
// store as "Settings". Cancel and Esc leave the record as it was. Made once
// by the program; GUI thread.
#pragma once

#include <functional>

#include "app/shell/settings_fields.h"
#include "app/ui/dialog.h"
#include "engine/algorithm_data.h"

class QPushButton;
class QTabWidget;
class TKuvoReg;
class TSettingsMidiPage;
class TSettingsNotesPage;
class TSettingsPitchPage;
class wGenData;

// What the dialog works with, handed in by the program.
struct SettingsDialogServices {
    AlgorithmData& settings;  // the process-wide recognition settings
    const wGenData& options;  // AutoSaveSettings: write them at every OK
    TKuvoReg& store;
    std::function<void(int context)> showHelpContext;
};

class TSettings final : public ui::Dialog {
public:
    static constexpr int kHelpContext = 10640;

    explicit TSettings(SettingsDialogServices services, QWidget* parent = nullptr);

    // The buttons' commands.
    void Button1Click();  // OK
    void Button3Click();  // Default: the copy's parameters to their defaults
    void HelpClick();

    // Enter and every other way to accept run OK's checks.
    void accept() override { Button1Click(); }

protected:
    // Every showing starts from the record as it is now.
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void fillControls();
    void saveSettings();

    SettingsDialogServices services_;
    AlgorithmData copy_;
    SettingsFields fields_;
    QTabWidget* tabSettings_;
    TSettingsPitchPage* pitchPage_;
    TSettingsNotesPage* notesPage_;
    TSettingsMidiPage* midiPage_;
};
