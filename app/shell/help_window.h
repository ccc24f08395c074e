// The program's help: a window showing our own HTML pages, one per help
// context ("<context>.html" in the help folder, "index.html" the contents).
// A context without a page shows the contents. The window shows in front of
// the window help was asked from (the dialog every other window waits for,
// else the active window), centred over it when it was not showing; one
// that was showing keeps its place. Qt counts it as that window's
// transient, so a modal dialog does not hold it back; it shares the layer
// of an on-top window, or of a dialog standing over one. Esc closes it, as it closes the about box. A page, picture
// or style sheet, also one a link leads to, is read only from a regular file
// of at most 16 MiB, and by nothing else: a picture that cannot be read or is
// none shows as the missing picture (help_pictures.h), such a style sheet as
// an empty one, at once. GUI thread.
#pragma once

#include <QString>

#include "app/ui/form.h"

class QTextBrowser;

class THelpWindow final : public ui::Form {
public:
    // `folder`: where the pages are.
    explicit THelpWindow(const QString& folder, QWidget* parent = nullptr);

    void ShowContext(int context);
    void ShowContents();
    // The page shown, as a file path (empty when none could be found).
    QString PagePath() const { return page_; }
    QString PageTitle() const;

protected:
    bool onKeyPreview(QKeyEvent* key) override;

private:
    void showPage(const QString& path);
    void showInFrontOf(QWidget* origin);

    QString folder_;
    QString page_;
    QTextBrowser* browser_;
};
