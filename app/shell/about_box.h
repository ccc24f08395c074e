// The about box: the program's picture, its name, the version line made from
// the program's version text, and a picture that closes the box.
// Made once, shown modally from the Help menu. GUI thread.
#pragma once

#include "app/ui/dialog.h"

class QLabel;

class TAboutBox final : public ui::Dialog {
public:
    // `fileVersion`: the version text to show (the program's own, kFileVersion).
    explicit TAboutBox(const QString& fileVersion, QWidget* parent = nullptr);
    QString versionLine() const;

protected:
    void onCreate() override;

private:
    QString fileVersion_;
    QLabel* verLabel_;
};
