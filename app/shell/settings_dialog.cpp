/*
 * Builds the three pages around one table of fields, then runs the dialog's cycle. Each showing
 * copies the record and fills the controls from the copy. Default resets only the copy. OK reads
 * the controls into the copy and hands the copy to the record.
 */
#include "app/shell/settings_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/shell/settings_midi_page.h"
#include "app/shell/settings_notes_page.h"
#include "app/shell/settings_pitch_page.h"
#include "app/store/algorithm_settings_store.h"
#include "app/store/gen_data.h"
#include "app/ui/guard.h"

namespace {

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

TSettings::TSettings(SettingsDialogServices services, QWidget* parent)
    : ui::Dialog(parent), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("Recognition Settings"));
    setFixedSize(582, 429);
    setHelpContext(kHelpContext);
    QFont dialogFont = font();
    dialogFont.setPixelSize(16);
    setFont(dialogFont);

    tabSettings_ = new QTabWidget(this);
    tabSettings_->setObjectName(QStringLiteral("TabSettings"));
    // The pages fill fields_ in their constructors. The check below must therefore come after all
    // three are made.
    pitchPage_ = new TSettingsPitchPage(fields_, tabSettings_);
    notesPage_ = new TSettingsNotesPage(fields_, tabSettings_);
    midiPage_ = new TSettingsMidiPage(fields_, tabSettings_);
    RequireEverySettingsField(fields_);
    tabSettings_->addTab(pitchPage_, QStringLiteral("WAVE->Pitch"));
    tabSettings_->addTab(notesPage_, QStringLiteral("Pitch->MIDI"));
    tabSettings_->addTab(midiPage_, QStringLiteral("MIDI Options"));

    QPushButton* ok = makeButton(QStringLiteral("Button1"), QStringLiteral("OK"), this);
    QPushButton* defaults = makeButton(QStringLiteral("Button3"), QStringLiteral("Default"), this);
    QPushButton* help = makeButton(QStringLiteral("Help"), QStringLiteral("Help"), this);
    QPushButton* cancel = makeButton(QStringLiteral("Button2"), QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    // OK is not wrapped in ui::guarded, because Button1Click catches its own range errors.
    connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(defaults, &QPushButton::clicked, this, [this] { ui::guarded([this] { Button3Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { ui::guarded([this] { HelpClick(); }); });
    // Cancel only closes the dialog; copy_ is never handed to the record.
    bindModalResult(cancel, ui::mrCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ok, defaults, help, cancel}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabSettings_, 1);
    layout->addLayout(buttons);
}

void TSettings::showEvent(QShowEvent* event) {
    // Only shows the program asks for reload the copy. A spontaneous show from the window system
    // keeps the edits made so far.
    if (!event->spontaneous()) ui::guarded([this] { FormShow(); });
    ui::Dialog::showEvent(event);
}

void TSettings::FormShow() {
    // All of it, so OK never writes back an older equalizer curve.
    copy_ = services_.settings;
    fillControls();
}

void TSettings::fillControls() {
    for (int32_t id = 0; id < algorithm_param_count; ++id) fields_[id].show(copy_.params[id].value);
    // After the values are shown, the handlers bring the panels and enabled states in line with
    // them, not with the last showing.
    pitchPage_->SAdvSensMonoClick();
    pitchPage_->SPitchMethodClick();
    notesPage_->SNoteMethodClick();
}

void TSettings::Button1Click() {
    try {
        for (int32_t id = 0; id < algorithm_param_count; ++id) {
            // A read that gives nothing leaves that parameter as it is in the copy. A throwing set
            // stops the loop at that id, leaving earlier ids already changed in copy_ but the
            // record untouched.
            if (const std::optional<int32_t> value = fields_[id].read()) copy_.params[id].set(*value);
        }
    } catch (const char* text) {
        ui::showMessage(QStringLiteral("Error"), QString::fromLatin1(text));
        return;
    } catch (...) {
        ui::showMessage(ui::defaultCaption(), QStringLiteral("Incorrect Value in Dialog"));
        return;
    }
    // The record changes only here, after every parameter has passed its check.
    services_.settings = copy_;
    // saveSettings reports a failure itself and never throws out, so the dialog closes with mrOk
    // even when the store write fails.
    if (services_.options.Block.AutoSaveSettings) saveSettings();
    setModalResult(ui::mrOk);
}

void TSettings::saveSettings() {
    // The settings are taken either way; a store that cannot be written is
    // only told, as at the close. A store that cannot be read makes no key.
    ui::guarded([this] {
        // A result of 0 becomes a thrown text, which ui::guarded reports.
        if (SaveAlgorithmSettings(services_.store, services_.settings) == 0) throw "Error writing to Program Registry";
    });
}

void TSettings::Button3Click() {
    // Only the copy is reset; the record keeps its values until OK.
    copy_.set_defaults();
    fillControls();
}

void TSettings::HelpClick() {
    // Without a help callback the button does nothing.
    if (services_.showHelpContext) services_.showHelpContext(kHelpContext);
}
