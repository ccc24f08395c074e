// Help contexts: a widget carries the number of its help page; F1 anywhere
// opens the context of the nearest widget, from the focused one outwards,
// that has one. The program hands in what opening a context means (its help
// window); the filter is installed once on the application. GUI thread only.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace ui {

void setHelpContext(QWidget* widget, int context);
// The widget's own context, 0 when it has none.
int helpContext(const QWidget* widget);
// The context F1 on `widget` opens: its own or its nearest ancestor's; 0: none.
int helpContextFor(const QWidget* widget);

using HelpOpener = std::function<void(int context)>;

class HelpKeyFilter final : public QObject {
public:
    explicit HelpKeyFilter(HelpOpener opener, QObject* parent = nullptr);
    ~HelpKeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpOpener opener_;
};

}  // namespace ui
