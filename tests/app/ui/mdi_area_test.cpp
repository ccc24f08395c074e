#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/ui/form.h"
#include "app/ui/mdi_area.h"

TEST(MdiArea, ListsTheActiveDocumentWindowFirstThenThoseBehindIt) {
    ui::MdiArea area;
    area.resize(400, 300);
    area.show();
    QMdiSubWindow* first = area.addChild(new QLabel("first"));
    QMdiSubWindow* second = area.addChild(new QLabel("second"));
    QMdiSubWindow* third = area.addChild(new QLabel("third"));
    for (auto* window : {first, second, third}) window->show();
    area.setActiveSubWindow(second);
    const auto list = area.documentWindows();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], second);
    EXPECT_EQ(list[1], third);
    EXPECT_EQ(list[2], first);
}

TEST(MdiArea, TellsOfAnActiveFormChangeOnActivationAndAfterADestruction) {
    ui::MdiArea area;
    area.show();
    int changes = 0;
    area.onActiveFormChange = [&] { ++changes; };
    QMdiSubWindow* window = area.addChild(new QLabel("doc"));
    window->show();
    area.setActiveSubWindow(window);
    const int afterActivation = changes;
    EXPECT_GE(afterActivation, 1);
    int listedAtChange = -1;
    area.onActiveFormChange = [&] {
        ++changes;
        listedAtChange = static_cast<int>(area.documentWindows().size());
    };
    delete window;
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(changes, afterActivation);
    EXPECT_EQ(listedAtChange, 0);
}

TEST(MdiArea, AnEmptyTileStillPaintsTheWorkspaceColour) {
    ui::MdiArea area;
    area.setBackgroundTile(QImage());
    EXPECT_EQ(area.background().style(), Qt::SolidPattern);
    EXPECT_EQ(area.background().color(), area.palette().color(QPalette::Dark));
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::red);
    area.setBackgroundTile(tile);
    EXPECT_EQ(area.background().style(), Qt::TexturePattern);
    EXPECT_EQ(area.background().texture().toImage().pixel(3, 3), qRgb(255, 0, 0));
}

namespace {

// A document window whose close query answers as told and counts the asking.
class AnsweringForm final : public ui::Form {
public:
    explicit AnsweringForm(bool agrees) : agrees(agrees) {}
    bool agrees;
    int asked = 0;
    int closed = 0;

protected:
    bool onCloseQuery() override { return ++asked, agrees; }
    void onClose(ui::CloseAction& action) override {
        ++closed;
        action = ui::CloseAction::Free;
    }
};

}  // namespace

TEST(MdiArea, ClosesItsWindowsOnlyWhenEveryOneAgreedAndAsksEachOnce) {
    ui::MdiArea area;
    area.show();
    auto* agreeing = new AnsweringForm(true);
    auto* refusing = new AnsweringForm(false);
    const QPointer<QMdiSubWindow> first = area.addChild(agreeing);
    const QPointer<QMdiSubWindow> second = area.addChild(refusing);
    first->show();
    second->show();
    area.setActiveSubWindow(first);  // asked first, then the one refusing
    EXPECT_FALSE(area.childrenAgreeToClose());
    EXPECT_EQ(agreeing->asked, 1);
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(agreeing->closed + refusing->closed, 0);
    refusing->agrees = true;
    EXPECT_TRUE(area.childrenAgreeToClose());
    area.closeAgreedChildren();
    EXPECT_EQ(agreeing->asked, 2);
    EXPECT_EQ(refusing->asked, 2);
    EXPECT_EQ(agreeing->closed, 1);
    EXPECT_EQ(refusing->closed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}
