#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/shell/about_box.h"
#include "app/shell/help_pictures.h"
#include "app/shell/help_window.h"
#include "app/shell/logo_form.h"
#include "app/shell/version.h"
#include "app/shell/wav_reload_dialog.h"
#include "app/tools/equa_form.h"
#include "app/ui/canvas.h"
#include "support/served_pipe.h"
#include "support/temp_dir.h"

TEST(AboutBox, ShowsTheVersionLineOfTheProgramsVersion) {
    std::unique_ptr<TAboutBox> about(ui::create<TAboutBox>(QString::fromLatin1(kFileVersion)));
    EXPECT_EQ(about->windowTitle(), "About");
    EXPECT_EQ(about->versionLine(), "Version 2.7 Build 492");
    EXPECT_EQ(about->helpContext(), 11100);
    EXPECT_EQ(about->size(), QSize(388, 391));
    bool named = false;
    for (const QLabel* label : about->findChildren<QLabel*>()) named |= label->text() == "KUVO - Kestrelvandomires System";
    EXPECT_TRUE(named);
}

TEST(AboutBox, KeepsTheDesignLineForAVersionWithoutADot) {
    std::unique_ptr<TAboutBox> about(ui::create<TAboutBox>(QStringLiteral("2492")));
    EXPECT_EQ(about->versionLine(), "Version 2.7 Build 495");
}

TEST(WavReloadDialog, AsksWithItsTextsAndAnswersYesOnEnterAndNoOnEscape) {
    std::unique_ptr<TWavReloadDialog> dialog(ui::create<TWavReloadDialog>());
    EXPECT_EQ(dialog->windowTitle(), "Open Another Wave");
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Only one Wave file may be opened at a time. "));
    EXPECT_TRUE(texts.contains("Would you like to close previous Wave file ?"));
    QTimer::singleShot(0, dialog.get(), [&] { QTest::keyClick(dialog.get(), Qt::Key_Return); });
    EXPECT_EQ(dialog->showModal(), ui::mrOk);
    QTimer::singleShot(0, dialog.get(), [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); });
    EXPECT_EQ(dialog->showModal(), ui::mrCancel);
    QTimer::singleShot(0, dialog.get(), [&] { dialog->findChild<QPushButton*>("CancelBtn")->click(); });
    EXPECT_EQ(dialog->showModal(), ui::mrCancel);
}

TEST(LogoForm, ShowsAtOnceInItsColourAndFreesItselfOnAClick) {
    QPointer<TLogoForm> splash(ui::create<TLogoForm>());
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(329, 510));
    EXPECT_EQ(splash->palette().color(QPalette::Window), QColor(32, 11, 94));
    EXPECT_EQ(ui::fromQRgb(splash->palette().color(QPalette::Window).rgb()), 6163232u);
    QTest::mouseClick(splash.data(), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(LogoForm, ClosesAfterFourSeconds) {
    QPointer<TLogoForm> splash(ui::create<TLogoForm>());
    ASSERT_TRUE(splash);
    auto* timer = splash->findChild<QTimer*>("CloseTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 4000);
    // Its tick, brought forward, closes and frees the splash.
    timer->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }));
}

TEST(LogoForm, TellsTheWindowSystemItNeverTakesTheKeyboard) {
    // A window manager gives no focus to a window that says it takes no
    // keys, so a click on the splash leaves the keyboard where it was.
    std::unique_ptr<TLogoForm> splash(ui::create<TLogoForm>());
    ASSERT_NE(splash->windowHandle(), nullptr);
    EXPECT_TRUE(splash->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST(LogoForm, HoweverItClosesTheKeyboardFocusIsInsideTheMainWindow) {
    for (const bool byClick : {true, false}) {
        QMainWindow main;
        main.setCentralWidget(new QWidget);
        main.show();
        QPointer<TLogoForm> splash(ui::create<TLogoForm>(&main));
        if (byClick) {
            QTest::mouseClick(splash.data(), Qt::LeftButton);
        } else {
            splash->findChild<QTimer*>("CloseTimer")->start(0);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); })) << byClick;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QWidget* focus = QApplication::focusWidget();
            return focus && (focus == &main || main.isAncestorOf(focus));
        })) << byClick;
    }
}

TEST(LogoForm, ADialogAskingWhenItClosesKeepsTheKeyboard) {
    QMainWindow main;
    main.show();
    QPointer<TLogoForm> splash(ui::create<TLogoForm>(&main));
    QDialog question(&main);
    QLineEdit* answer = new QLineEdit(&question);
    const QWidget* focusAfterTheSplash = nullptr;
    QTimer::singleShot(0, &question, [&] {
        answer->setFocus();
        delete splash.data();
        QApplication::processEvents();
        focusAfterTheSplash = QApplication::focusWidget();
        question.reject();
    });
    question.exec();
    EXPECT_EQ(focusAfterTheSplash, answer);
}

TEST(HelpWindow, HasAPageForEveryHelpContextOfTheProgram) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    for (int context : {10200, 10250, 10630, 10635, 10640, 10650, 10660, 10670, 10673, 10674, 10680, 11100}) {
        help.ShowContext(context);
        EXPECT_TRUE(help.PagePath().endsWith(QStringLiteral("/%1.html").arg(context))) << context;
        EXPECT_FALSE(help.PageTitle().isEmpty()) << context;
    }
    help.ShowContents();
    EXPECT_TRUE(help.PagePath().endsWith("/index.html"));
    EXPECT_EQ(help.PageTitle(), "Kuvo Help");
}

TEST(HelpWindow, AContextWithoutAPageShowsTheContents) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    help.ShowContext(4242);
    EXPECT_TRUE(help.PagePath().endsWith("/index.html"));
}

// A link to a file no page is, a huge one or a pipe, shows nothing: the
// page is not read, and the browser never waits for a pipe's writer.
TEST(HelpWindow, ALinkToAHugeFileOrAPipeShowsNothing) {
    testsig::TempDir pages;
    std::ofstream(pages.file("index.html")) << "<html><head><title>Contents</title></head><body/></html>";
    std::ofstream(pages.file("big.html")) << "<html><head><title>Big</title></head><body>";
    std::filesystem::resize_file(pages.file("big.html"), (uintmax_t{16} << 20) + 1);
    ASSERT_EQ(::mkfifo(pages.file("pipe.html").c_str(), 0600), 0);
    THelpWindow help(QString::fromStdString(pages.path().string()));
    help.ShowContents();
    ASSERT_EQ(help.PageTitle(), "Contents");
    auto* browser = help.findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    for (const char* link : {"big.html", "pipe.html"}) {
        browser->setSource(QUrl(QString::fromLatin1(link)));
        EXPECT_EQ(browser->toPlainText(), "") << link;
        EXPECT_NE(help.PageTitle(), "Big") << link;
    }
}

namespace {

enum class HelpPart { picture, style_sheet, picture_named_as_a_sheet_too };

// A help page naming one picture or style sheet (Qt takes a sheet only of
// the type "text/css"), or a file as both, beside a paragraph.
std::string PageNaming(HelpPart part, const std::string& name) {
    const std::string sheet = "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + name + "\">";
    const std::string picture = "<img src=\"" + name + "\">";
    switch (part) {
        case HelpPart::picture: return "<html><body><p>Text</p>" + picture + "</body></html>";
        case HelpPart::style_sheet: return "<html><head>" + sheet + "</head><body><p>Text</p></body></html>";
        case HelpPart::picture_named_as_a_sheet_too:
            return "<html><head>" + sheet + "</head><body><p>Text</p>" + picture + "</body></html>";
    }
    return {};
}

QByteArray PictureFile() {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

constexpr char kRedText[] = "p { color: #ff0000 }";

// The page's picture drawn as the page's layout draws it, at its own size.
QImage DrawnPicture(QTextDocument* page) {
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextObjectInterface* handler = page->documentLayout()->handlerForObject(QTextFormat::ImageObject);
            const QSizeF size = handler->intrinsicSize(page, fragment.position(), fragment.charFormat());
            QImage drawn(size.toSize(), QImage::Format_RGB32);
            drawn.fill(Qt::black);
            QPainter painter(&drawn);
            handler->drawObject(&painter, QRectF(QPointF(), size), page, fragment.position(), fragment.charFormat());
            return drawn;
        }
    }
    return {};
}

}  // namespace

// A picture or a style sheet that the bound refuses, or that is missing,
// shows as missing, at once, and so does a file that is no picture; nothing
// but the bounded reader opens them, also when a page names one file both
// as a style sheet and as a picture (a pipe's writer would give any other
// open, which would wait for it, a picture or a sheet to show). One within
// the bound shows.
TEST(HelpWindow, APictureOrStyleSheetTheBoundRefusesShowsAsMissing) {
    using Make = std::string (*)(const testsig::TempDir& folder, const std::string& payload,
                                 std::optional<testsig::ServedPipe>& pipe);
    struct Case {
        const char* label;
        // Makes what the page names in `folder`, holding or serving
        // `payload` where it is read at all, and gives the name.
        Make make;
        bool picture_shown;
        bool sheet_applied;
    };
    const Case cases[] = {
        {"endless_device", [](auto&, auto&, auto&) { return std::string("/dev/zero"); }, false, false},
        {"link_to_an_endless_device",
         [](const testsig::TempDir& folder, auto&, auto&) {
             std::filesystem::create_symlink("/dev/zero", folder.file("zero"));
             return std::string("zero");
         },
         false, false},
        {"named_pipe",
         [](const testsig::TempDir& folder, const std::string& payload, std::optional<testsig::ServedPipe>& pipe) {
             pipe.emplace(folder.file("pipe"), payload);
             return folder.file("pipe");
         },
         false, false},
        {"file_of_64_MiB",
         [](const testsig::TempDir& folder, auto&, auto&) {
             std::ofstream(folder.file("big")).close();
             std::filesystem::resize_file(folder.file("big"), uintmax_t{64} << 20);
             return std::string("big");
         },
         false, false},
        {"missing_file", [](auto&, auto&, auto&) { return std::string("absent"); }, false, false},
        {"no_picture",
         [](const testsig::TempDir& folder, auto&, auto&) {
             std::ofstream(folder.file("sheet"), std::ios::binary) << kRedText;
             return std::string("sheet");
         },
         false, true},
        {"within_the_bound",
         [](const testsig::TempDir& folder, const std::string& payload, auto&) {
             std::ofstream(folder.file("part"), std::ios::binary) << payload;
             return std::string("part");
         },
         true, true},
    };
    const std::pair<HelpPart, const char*> parts[] = {{HelpPart::picture, " picture"},
                                                      {HelpPart::style_sheet, " style sheet"},
                                                      {HelpPart::picture_named_as_a_sheet_too, " picture named as a sheet too"}};
    for (const auto& [part, part_label] : parts) {
        const bool sheet = part == HelpPart::style_sheet;
        const std::string payload = sheet ? std::string(kRedText) : PictureFile().toStdString();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + part_label);
            testsig::TempDir pages;
            std::optional<testsig::ServedPipe> pipe;
            const std::string name = c.make(pages, payload, pipe);
            std::ofstream(pages.file("index.html")) << PageNaming(part, name);
            THelpWindow help(QString::fromStdString(pages.path().string()));
            help.ShowContents();
            // Drawing the page lays out and draws its picture.
            help.grab();
            QTextDocument* page = help.findChild<QTextBrowser*>()->document();
            ASSERT_EQ(page->toPlainText().left(4), "Text");
            if (sheet) {
                EXPECT_EQ(page->resource(QTextDocument::StyleSheetResource, QUrl(QString::fromStdString(name))).toByteArray(),
                          c.sheet_applied ? QByteArray(kRedText) : QByteArray());
                const QColor text = page->begin().begin().fragment().charFormat().foreground().color();
                EXPECT_EQ(text == QColor(255, 0, 0), c.sheet_applied) << text.name().toStdString();
            } else {
                const QImage expected = c.picture_shown ? QImage::fromData(PictureFile()) : MissingHelpPicture().toImage();
                EXPECT_EQ(DrawnPicture(page), expected.convertToFormat(QImage::Format_RGB32));
            }
        }
    }
}

namespace {
// Whether Qt holds `widget`'s window back from the user's input while a modal
// dialog runs, as the window system's events told it.
class BlockedWatch final : public QObject {
public:
    explicit BlockedWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool blocked = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) blocked = true;
        if (event->type() == QEvent::WindowUnblocked) blocked = false;
        return false;
    }
};
}  // namespace

TEST(HelpWindow, ShownFromADialogThatBlocksTheOthersIsInFrontOfItAndUsable) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    BlockedWatch watch(&help);
    QWidget main;
    main.show();
    QDialog recorder(&main);  // exec() makes it block every other window, as the recorder does
    recorder.setGeometry(600, 250, 292, 538);
    bool blockedWhileOpen = true;
    const QWindow* inFrontOf = nullptr;
    QPoint offCentre;
    QTimer::singleShot(0, &recorder, [&] {
        help.ShowContext(10660);
        QApplication::processEvents();
        blockedWhileOpen = watch.blocked;
        offCentre = help.frameGeometry().center() - recorder.frameGeometry().center();
        inFrontOf = help.windowHandle() ? help.windowHandle()->transientParent() : nullptr;
        recorder.reject();
    });
    recorder.exec();
    EXPECT_FALSE(blockedWhileOpen);
    EXPECT_EQ(inFrontOf, recorder.windowHandle());
    EXPECT_LE(offCentre.manhattanLength(), 2);  // centred over it, to the pixel
    EXPECT_TRUE(help.isVisible());
}

TEST(HelpWindow, ShownFromTheEqualizerOnTopStaysAboveIt) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    QWidget main;
    main.show();
    TEquaForm equalizer(&main, [&](int context) { help.ShowContext(context); });
    equalizer.SetOnTop(true);
    equalizer.show();
    equalizer.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &equalizer; }));
    equalizer.findChild<QPushButton*>("Help")->click();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(help.windowHandle(), nullptr);
    EXPECT_EQ(help.windowHandle()->transientParent(), equalizer.windowHandle());
    // Asked from the main window again, it leaves the top layer.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }));
    help.ShowContents();
    EXPECT_FALSE(help.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(help.windowHandle()->transientParent(), main.windowHandle());
}

// Asked from another window, a help window that is showing stays where the
// user put it, on top of it now; only one that was not showing opens
// centred. Its new owner hides it for a moment, which must not count.
TEST(HelpWindow, AHelpWindowThatIsShowingKeepsItsPlaceWhenHelpIsAskedFromAnotherWindow) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    QWidget other;
    other.setGeometry(500, 300, 300, 200);
    other.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }));
    help.ShowContents();
    EXPECT_LE((help.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
    const QPoint placed(40, 30);
    help.move(placed);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    help.ShowContext(10650);
    EXPECT_EQ(help.windowHandle()->transientParent(), other.windowHandle());
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.pos(), placed);
    // Closed, it opens centred again over the window asking.
    help.close();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    help.ShowContents();
    EXPECT_LE((help.frameGeometry().center() - other.frameGeometry().center()).manhattanLength(), 2);
}

TEST(HelpWindow, EscClosesIt) {
    THelpWindow help(QStringLiteral(KUVO_HELP_DIR));
    help.ShowContents();
    ASSERT_TRUE(help.isVisible());
    QTextBrowser* browser = help.findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    QTest::keyClick(browser, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
    // Other keys are the browser's.
    help.ShowContents();
    QTest::keyClick(browser, Qt::Key_Down);
    EXPECT_TRUE(help.isVisible());
}
