// What is opened over a screen ends with it. A context menu open when its screen goes (the SMS
// conversation closed by its stored reply, the sign-out landing, the route removed or replaced, the
// window closed) closes with it and the process goes on; the emoji sheet's skin tones the same. The
// upload dialog of a form and the camera dialog are dialogs of the form's route: whichever way the route
// ends, no window stays over what comes next, the uploads it watched are cancelled and nothing taken
// reaches anybody. The menus still copy and select, and a skin tone still reaches the composer.

#include "test_main.h"

#include "../modules/faxsms/faxsms_fixture.h"

#include "modules/AppCubit/app_cubit.h"
#include "modules/chatV2/chat_emoji_sheet.h"
#include "modules/leads/lead_form.h"
#include "modules/leads/leads_module.h"
#include "modules/login/login_screen.h"
#include "modules/sms_chat/SmsChat_details_screen.h"
#include "shared/screen_parts/screen_writes.h"
#include "core/detach.h"
#include "core/session.h"
#include "ui/selectable_bubble_text.h"
#include "ui/dialogs.h"
#include "ui/waitless_menus.h"
#include "widgets/capture/capture_dialog.h"
#include "widgets/formFields/custom_text_form_field.h"

#include "shown_screen.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// How the screen under an open menu or dialog ends.
enum class Ending {
    StoredSend,   // the conversation's own reply, stored, closes it
    SignOut,      // the logout reply lands: the sign-in screen replaces every route
    Removed,      // the route is removed from below the top
    Replaced,     // another screen takes the route's place
    WindowClosed, // the window (the root and its navigator) goes
};

void endings(bool storedSend)
{
    QTest::addColumn<int>("ending");
    if (storedSend)
        QTest::newRow("stored send closes it") << int(Ending::StoredSend);
    QTest::newRow("logout lands") << int(Ending::SignOut);
    QTest::newRow("route removed") << int(Ending::Removed);
    QTest::newRow("route replaced") << int(Ending::Replaced);
    QTest::newRow("window closed") << int(Ending::WindowClosed);
}

// Ends the route of `screen` as `ending` says, for the sign-out once its held reply is let through.
void end(Ending ending, std::unique_ptr<ui::Root>& root, QWidget* screen, devserver::Server& server)
{
    switch (ending) {
    case Ending::StoredSend:
        server.release("api/sendMessageFromApp");
        break;
    case Ending::SignOut:
        server.release("api/logout");
        break;
    case Ending::Removed:
        root->navigator()->removeRouteOf(screen);
        break;
    case Ending::Replaced:
        detach(root->navigator()->pushReplacement(new QLabel(QStringLiteral("next"))));
        break;
    case Ending::WindowClosed:
        root.reset();
        break;
    }
}

// Starts the sign-out with its reply held: it lands when `end` lets it through.
void startSignOut(ui::Root& root, devserver::Server& server)
{
    server.hold("api/logout");
    auto* anchor = root.navigator()->topScreen();
    detach(AppCubit::get(anchor)->logout(anchor));
    QTRY_COMPARE(server.requestsTo("api/logout").size(), 1);
}

// What the window shows once the route has ended.
void checkAfter(Ending ending, const std::unique_ptr<ui::Root>& root, const QPointer<QWidget>& screen)
{
    QTRY_VERIFY(!screen);
    QVERIFY(!QApplication::activePopupWidget());
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible() || (root && window == root->window()), qPrintable(window->objectName()));
    switch (ending) {
    case Ending::SignOut:
        QTRY_VERIFY(qobject_cast<LoginScreen*>(root->navigator()->topScreen()));
        QCOMPARE(root->navigator()->depth(), 1);
        QCOMPARE(root->navigator()->popupCount(), 0);
        QVERIFY(!Session::instance().signedIn());
        break;
    case Ending::Replaced:
        QCOMPARE(qobject_cast<QLabel*>(root->navigator()->topScreen())->text(), QStringLiteral("next"));
        QCOMPARE(root->navigator()->popupCount(), 0);
        break;
    case Ending::StoredSend:
    case Ending::Removed:
        QCOMPARE(root->navigator()->topName(), QStringLiteral("home"));
        QCOMPARE(root->navigator()->popupCount(), 0);
        break;
    case Ending::WindowClosed:
        QVERIFY(!root);
        break;
    }
}

// The active menu's action of that text.
QAction* actionOf(const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Opens the bubble's context menu. Whatever `then` does runs once the menu is open, at the latest on the
// next turn (a menu that waited for itself would run it inside its wait).
void openMenu(ui::SelectableBubbleText* text, std::function<void()> then)
{
    QTimer::singleShot(0, qApp, std::move(then));
    const QPoint at = text->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, text->mapToGlobal(at));
    QCoreApplication::sendEvent(text, &event);
}

// The new-lead form with a file and the form's required fields filled.
LeadForm* leadFormWithFile(faxtest::Session& session)
{
    auto* form = new LeadsCreateScreen;
    session.open(form);
    if (!QTest::qWaitFor([form] { return form->statusBox()->count() > 0; }, 5000))
        qWarning("the form did not load");
    for (const char* name : {"Name", "Email", "Phone", "Website", "Unit", "Branch", "addressDepartment", "City", "Postal"})
        form->field(name)->setText(QString::fromLatin1(name).toLower());
    form->addPickedFiles({session.file(QStringLiteral("plan.pdf"), "%PDF-1.4 plan")});
    return form;
}

} // namespace

class TestPopupsWithRoutes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        leads::registerModule();
        AppCubit::setLogoutTimeout(5s);
    }

    // A bubble's context menu open as the SMS conversation goes.
    void bubbleMenuEndsWithItsScreen_data() { endings(true); }
    void bubbleMenuEndsWithItsScreen()
    {
        QFETCH(int, ending);
        faxtest::Session session;
        const auto* stored = session.server().store().find(QStringLiteral("Chatgroup"), QStringLiteral("1"));
        QVERIFY(stored);
        auto* screen = session.open(new SmschatDetailsScreen(*stored, [] {}));
        QTRY_VERIFY(!screen->employeesLoading());
        testsupport::settle(50);
        QPointer<QWidget> alive(screen);
        if (Ending(ending) == Ending::StoredSend) {
            session.server().hold("api/sendMessageFromApp");
            screen->input()->setPlainText(QStringLiteral("On its way"));
            screen->sendButton()->click();
            QTRY_COMPARE(session.server().requestsTo("api/sendMessageFromApp").size(), 1);
        } else if (Ending(ending) == Ending::SignOut) {
            startSignOut(*session.root, session.server());
        }
        auto* list = screen->messageList();
        QVERIFY(list->model()->rowCount() > 0);
        screen->openBubbleText(list->model()->rowCount() - 1);
        auto* text = screen->bubbleText(list->model()->rowCount() - 1);
        QVERIFY(text);
        bool menuOpen = false;
        openMenu(text, [&, ending] {
            menuOpen = actionOf(QStringLiteral("Copy")) != nullptr;
            end(Ending(ending), session.root, screen, session.server());
        });
        QTRY_VERIFY(menuOpen || !alive);
        checkAfter(Ending(ending), session.root, alive);
        QVERIFY(menuOpen);
    }

    // The menu copies and selects all as it did.
    void bubbleMenuCopiesAndSelects()
    {
        faxtest::Session session;
        const auto* stored = session.server().store().find(QStringLiteral("Chatgroup"), QStringLiteral("1"));
        QVERIFY(stored);
        auto* screen = session.open(new SmschatDetailsScreen(*stored, [] {}));
        QTRY_VERIFY(!screen->employeesLoading());
        auto* list = screen->messageList();
        const int row = list->model()->rowCount() - 1;
        screen->openBubbleText(row);
        auto* text = screen->bubbleText(row);
        QVERIFY(text);
        const QString whole = list->model()->index(row, 0).data().toString();
        bool copyOffered = true;
        openMenu(text, [&copyOffered] {
            // Nothing selected yet: nothing to copy.
            copyOffered = actionOf(QStringLiteral("Copy")) && actionOf(QStringLiteral("Copy"))->isEnabled();
            if (QAction* all = actionOf(QStringLiteral("Select All")))
                all->trigger();
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });
        QTRY_COMPARE(text->selectedText(), whole);
        QVERIFY(!copyOffered);
        QGuiApplication::clipboard()->clear();
        openMenu(text, [] {
            if (QAction* copy = actionOf(QStringLiteral("Copy")); copy && copy->isEnabled())
                copy->trigger();
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), whole);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_VERIFY(!screen->findChild<QMenu*>());
    }

    // The skin tones of an emoji, open as the sheet's screen goes, or as the sheet closes; or a tone
    // chosen, which reaches the composer.
    void skinTonesEndWithTheSheet_data()
    {
        endings(false);
        QTest::newRow("sheet closed") << -1;
        QTest::newRow("tone chosen") << -2;
    }
    void skinTonesEndWithTheSheet()
    {
        QFETCH(int, ending);
        faxtest::Session session;
        auto* screen = new QWidget;
        session.open(screen);
        auto* sheet = new ChatEmojiSheet;
        QStringList chosen;
        connect(sheet, &ChatEmojiSheet::emojiChosen, screen, [&chosen](const QString& emoji) { chosen << emoji; });
        QPointer<QWidget> sheetAlive(sheet);
        detach(ui::showBottomSheet(screen, sheet, {.maxHeightPercent = 100}));
        testsupport::settle(100);
        if (ending == int(Ending::SignOut))
            startSignOut(*session.root, session.server());
        sheet->search(QStringLiteral("thumbs up"));
        auto* grid = sheet->findChild<QListView*>(QStringLiteral("emojiGrid"));
        QVERIFY(grid);
        QModelIndex thumb;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == QStringLiteral("\U0001F44D"))
                thumb = grid->model()->index(row, 0);
        QVERIFY(thumb.isValid());
        const QPoint at = grid->visualRect(thumb).center();
        const QString tone = QStringLiteral("\U0001F44D\U0001F3FD");
        bool menuOpen = false;
        QPointer<QWidget> alive(screen);
        QTimer::singleShot(0, qApp, [&] {
            menuOpen = actionOf(tone) != nullptr;
            if (ending == -2) {
                if (QAction* variant = actionOf(tone))
                    variant->trigger();
                if (QWidget* menu = QApplication::activePopupWidget())
                    menu->close();
            } else if (ending == -1) {
                ui::closePopup(sheet);
            } else {
                end(Ending(ending), session.root, screen, session.server());
            }
        });
        emit grid->customContextMenuRequested(at);
        if (ending == -2) {
            QTRY_COMPARE(chosen, QStringList{tone});
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QVERIFY(sheetAlive);
        } else if (ending == -1) {
            QTRY_VERIFY(!sheetAlive);
            QVERIFY(!QApplication::activePopupWidget());
            QVERIFY(alive);
            QCOMPARE(session.navigator()->popupCount(), 0);
        } else {
            checkAfter(Ending(ending), session.root, alive);
            QVERIFY(!sheetAlive);
        }
        QVERIFY(menuOpen);
        if (ending != -2)
            QVERIFY(chosen.isEmpty());
    }

    // The new lead's upload dialog while the file goes up slowly, as the form's route ends: it closes
    // with the route, no window stays over what comes next, and the upload is cancelled (no lead).
    void uploadDialogEndsWithTheForm_data() { endings(false); }
    void uploadDialogEndsWithTheForm()
    {
        QFETCH(int, ending);
        faxtest::Session session;
        devserver::Server& server = session.server();
        LeadForm* form = leadFormWithFile(session);
        QPointer<QWidget> alive(form);
        if (Ending(ending) == Ending::SignOut)
            startSignOut(*session.root, server);
        server.hold("api/upload-file");
        const auto releasing = qScopeGuard([&server] { server.release("api/upload-file"); });
        detach(form->send());
        QTRY_COMPARE(server.requestsTo("api/upload-file").size(), 1);
        QPointer<QWidget> dialog = session.root->findChild<QWidget*>(QStringLiteral("uploadingDialog"));
        if (!dialog)
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("uploadingDialog"))
                    dialog = window;
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        const qsizetype barsBefore = session.bars.size();
        end(Ending(ending), session.root, form, server);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        checkAfter(Ending(ending), session.root, alive);
        QTRY_VERIFY(!dialog);
        // The held upload goes on no further: nothing is created once it is let through.
        server.release("api/upload-file");
        testsupport::settle(200);
        QVERIFY(server.requestsTo("api/create").isEmpty());
        // The user left (or was signed out): the upload stopped with the form, and nothing says so.
        WriteOutcome cancelled = WriteOutcome::notReachedFor({});
        cancelled.cancelled = true;
        QVERIFY2(!session.bars.mid(barsBefore).contains(writes::stoppedText(cancelled)), qPrintable(session.bars.join(" | ")));
        if (session.root)
            QCOMPARE(session.root->navigator()->popupCount(), 0);
    }

    // Qt's own menus (a scroll bar's and a spin box's context menus, the calendar's month drop-down) open
    // without waiting for themselves, and close with their route.
    void qtMenusOpenWithoutWaiting_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("action"); // one of the menu's actions
        QTest::newRow("scroll bar") << "scroll bar"
                                    << "Bottom";
        QTest::newRow("spin box") << "spin box"
                                  << "&Step up";
        QTest::newRow("calendar month") << "calendar month"
                                        << "March";
    }
    void qtMenusOpenWithoutWaiting()
    {
        QFETCH(QString, widget);
        QFETCH(QString, action);
        faxtest::Session session;
        auto* screen = new QWidget;
        auto* column = new QVBoxLayout(screen);
        auto* area = new QScrollArea;
        auto* tall = new QWidget;
        tall->setMinimumHeight(4000);
        area->setWidget(tall);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        column->addWidget(area, 1);
        auto* box = new QSpinBox;
        column->addWidget(box);
        auto* calendar = new QCalendarWidget;
        calendar->setCurrentPage(2026, 1);
        column->addWidget(calendar);
        session.open(screen);
        QPointer<QWidget> alive(screen);
        bool openedInsideItsEvent = false;
        bool inEvent = true;
        QString offered;
        QTimer::singleShot(0, qApp, [&] {
            openedInsideItsEvent = inEvent;
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* item : menu->actions())
                    offered += item->text() + u'|';
            session.navigator()->removeRouteOf(screen);
        });
        if (widget == QLatin1String("calendar month")) {
            auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
            QVERIFY(month);
            QTest::mousePress(month, Qt::LeftButton);
        } else {
            QWidget* target = widget == QLatin1String("scroll bar") ? static_cast<QWidget*>(area->verticalScrollBar()) : box;
            const QPoint at = target->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QCoreApplication::sendEvent(target, &event);
        }
        inEvent = false;
        QTRY_VERIFY(!alive);
        QVERIFY(!openedInsideItsEvent);
        QVERIFY2(offered.split(u'|').contains(action), qPrintable(offered));
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(session.navigator()->topName(), QStringLiteral("home"));
    }

    // The camera dialog (a stand-in panel: there is no camera here) as its screen's route ends, and as
    // it reports: a file taken reaches the caller, a cancel or Escape none, and a file reported on the
    // turn the route went nobody.
    void cameraDialogEndsWithItsRoute_data()
    {
        endings(false);
        QTest::newRow("file taken") << -1;
        QTest::newRow("escape") << -2;
        QTest::newRow("taken as the route goes") << -3;
    }
    void cameraDialogEndsWithItsRoute()
    {
        QFETCH(int, ending);
        faxtest::Session session;
        auto* screen = new QWidget;
        session.open(screen);
        if (ending == int(Ending::SignOut))
            startSignOut(*session.root, session.server());
        QPointer<QWidget> alive(screen);
        capture::Done report;
        bool finished = false;
        capture::Result result{QStringLiteral("unset"), {}};
        auto run = [](QWidget* screen, capture::Done* report, capture::Result* result, bool* finished) -> QCoro::Task<> {
            auto showing = capture::showPanel(screen, QStringLiteral("Take photo"), [report](capture::Done done) {
                *report = std::move(done);
                return new QLabel(QStringLiteral("preview"));
            });
            *result = co_await std::move(showing);
            *finished = true;
        };
        detach(run(screen, &report, &result, &finished));
        QTRY_COMPARE(session.navigator()->popupCount(), 1);
        QPointer<QWidget> dialog = session.root->findChild<QWidget*>(QStringLiteral("captureDialog"));
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(report);
        const QString file = QStringLiteral("/tmp/photo_1.jpg");
        switch (ending) {
        case -1:
            report({file, {}});
            break;
        case -2:
            QTest::keyClick(session.navigator()->topPopup(), Qt::Key_Escape);
            break;
        case -3:
            session.navigator()->removeRouteOf(screen);
            report({file, {}});
            break;
        default:
            end(Ending(ending), session.root, screen, session.server());
            break;
        }
        QTRY_VERIFY(finished);
        QCOMPARE(result.path, ending == -1 ? std::optional(file) : std::nullopt);
        QTRY_VERIFY(!dialog);
        if (ending >= 0) {
            checkAfter(Ending(ending), session.root, alive);
            report({file, {}}); // too late: reaches nobody
        } else {
            QCOMPARE(session.navigator()->popupCount(), 0);
            QCOMPARE(bool(alive), ending != -3);
        }
    }
};

QUENRIDGE_TEST_MAIN(TestPopupsWithRoutes)
#include "tst_popups_with_routes.moc"
