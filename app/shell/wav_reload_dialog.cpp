/*
 * Builds the whole fixed-size dialog in its constructor: two centred lines inside a sunken box,
 * then Yes and No buttons held in the middle by stretches on both sides. Each button is bound to a
 * modal result through the base dialog.
 */
#include "app/shell/wav_reload_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TWavReloadDialog::TWavReloadDialog(QWidget* parent) : ui::Dialog(parent) {
    setWindowTitle(QStringLiteral("Open Another Wave"));
    setFixedSize(469, 202);
    setScreenCentred(true);
    setHelpContext(10650);
    QFont dialogFont = font();
    // Set on the dialog before the children are made, the font reaches every label and button.
    dialogFont.setPixelSize(16);
    setFont(dialogFont);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* lines = new QVBoxLayout(bevel);
    for (const char* text : {"Only one Wave file may be opened at a time. ", "Would you like to close previous Wave file ?"}) {
        auto* line = new QLabel(QString::fromLatin1(text), bevel);
        line->setAlignment(Qt::AlignCenter);
        lines->addWidget(line);
    }
    auto* yes = new QPushButton(QStringLiteral("Yes"), this);
    auto* no = new QPushButton(QStringLiteral("No"), this);
    yes->setObjectName(QStringLiteral("OKBtn"));
    no->setObjectName(QStringLiteral("CancelBtn"));
    // As the default button, Yes is pressed by Enter.
    yes->setDefault(true);
    bindModalResult(yes, ui::mrOk);
    bindModalResult(no, ui::mrCancel);
    // The row has no parent of its own; adding it to the main layout below gives it an owner.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
}
