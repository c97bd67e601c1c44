// The shell screens: the generic table's widget cells, the notification drawer's stand-ins, count and
// refused read mark, the sign-in screen's password label.
#include "test_main.h"
#include "../drawers/drawers_fixture.h"

#include "core/json.h"
#include "generated/l10n.h"
#include "modules/home/home_values.h"
#include "modules/login/login_screen.h"
#include "modules/notification/notification_drawer.h"
#include "modules/notification/notification_list.h"
#include "shared/components/components.h"
#include "shared/components/generic_table.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"
#include "ui/message_bar.h"

#include <QLabel>
#include <QListView>
#include <QTableView>

namespace {

using boost::json::array;
using boost::json::object;

// A missing value or one that isn't an array becomes an empty array. A caller's at(0) then throws,
// so a lost list can't pass for an unread one.
array storedNotifications()
{
    const auto value = QCoro::waitFor(HiveService::readData(QStringLiteral("notifications")));
    return value && value->is_array() ? value->get_array() : array();
}

} // namespace

// The tests share no members. Those that need a server or navigator build their own fixture, and
// the one that changes the global count and notifications resets them at its end.
class TestMendsShell : public QObject {
    Q_OBJECT

private slots:
    // A click anywhere in a row opens it: on a text cell, and on a widget cell's element.
    void aClickOnAWidgetCellOpensItsRow()
    {
        // The list and the records are declared before the table, so they outlive it and the
        // connection that writes to the list.
        QStringList taps;
        RecordListModel records;
        records.setRows(array{object{{"id", 0}}, object{{"id", 1}}});
        GenericTableWidget table(
            {QStringLiteral("Ticket"), QStringLiteral("Status")},
            [](const object& record) {
                // The id is copied into the inner lambda, because the label is made when the cell
                // needs it and the record reference may be gone by then.
                const auto i = record.at("id").as_int64();
                return TableRow{QStringLiteral("T-%1").arg(i), TableCell([i] { return new QLabel(QStringLiteral("chip %1").arg(i)); })};
            },
            50, 45, true);
        table.setModel(&records);
        connect(&table, &GenericTableWidget::rowActivated, this,
                [&taps](const QModelIndex& index) { taps << QString::number(index.row()); });
        table.resize(600, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QTableView* view = table.view();
        // The cell holds a wrapper with the label inside it, so there are two places to click: the
        // label and the space around it.
        auto* chip = view->indexWidget(view->model()->index(1, 1));
        QVERIFY(chip);
        QLabel* element = chip->findChild<QLabel*>();
        QVERIFY(element);
        QTest::mouseClick(element, Qt::LeftButton, {}, element->rect().center());
        QCOMPARE(taps, QStringList{"1"});
        // Two pixels from the left edge hits the wrapper beside the label.
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(2, chip->height() / 2));
        QCOMPARE(taps, (QStringList{"1", "1"}));
        // A text cell has no widget, so this click goes to the viewport. The list grows by exactly
        // one entry per click, which rules out a row opening twice.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        QCOMPARE(taps, (QStringList{"1", "1", "0"}));
    }

    // A null title or body shows its stand-in, as an absent one does.
    void nullTitleAndBodyShowTheirStandIns()
    {
        NotificationListModel model;
        // Both keys are present and hold JSON null, so testing for a missing key wouldn't be
        // enough.
        model.setItems(array{object{{"id", "n"}, {"title", nullptr}, {"body", nullptr}, {"created_at", "2026-12-01T10:00:00"}}});
        const QModelIndex row = model.index(0, 0);
        QCOMPARE(row.data(NotificationListModel::TitleRole).toString(), QStringLiteral("No Title"));
        QCOMPARE(row.data(NotificationListModel::BodyRole).toString(), QStringLiteral("No Body"));
        QVERIFY(!row.data(NotificationListModel::HiddenRole).toBool());
    }

    // A count reply without "count" leaves the count unknown; a refused read mark is taken back.
    void countAndReadMarkFollowTheServer()
    {
        DrawersFixture world;
        QVERIFY(world.opened());
        // Starting from a known 5 proves that the reply cleared the count and that it wasn't empty
        // all along.
        home::notificationCount = 5;
        world.server->setOverride("api/getNotificationCount", {.status = 200, .body = R"({"unread":2})"});
        const array items{object{{"id", "a1"}, {"title", "Ticket"}, {"body", "b"}, {"created_at", "2026-12-01T10:00:00"}}};
        // The same item goes into memory and into the store, because the refused mark must be
        // absent from both afterwards.
        constants::notifications = items;
        QCoro::waitFor(HiveService::writeData(QStringLiteral("notifications"), items, session::Work::now()));
        world.server->setOverride("api/notifications/a1/read", {.status = 500, .body = R"({"message":"Server Error"})"});
        QStringList bars;
        connect(world.root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });

        auto* drawer = world.openDrawer<NotificationDrawer>(true);
        QVERIFY(drawer);
        // Loading and the count request both have to finish before the read mark is tried.
        QTRY_VERIFY(!drawer->isLoading() && world.server->requestsTo("api/getNotificationCount").size() == 1);
        QTRY_COMPARE(home::notificationCount, std::optional<std::int64_t>());

        QCoro::waitFor(drawer->readNotificationById("a1"));
        QCOMPARE(world.server->requestsTo("api/notifications/a1/read").size(), 1);
        QVERIFY(!constants::notifications.at(0).as_object().contains("read_at"));
        QVERIFY(!storedNotifications().at(0).as_object().contains("read_at"));
        // The shown list may lag behind, so it is polled, and the check for empty comes first
        // because at(0) would throw.
        QTRY_VERIFY(!drawer->shownList().empty() && !drawer->shownList().at(0).as_object().contains("read_at"));
        QTRY_COMPARE(bars, QStringList{"Failed to mark notification as read"});
        home::notificationCount.reset();
        constants::notifications.clear();
    }

    // The password field's label follows a language change while the screen is open.
    void passwordLabelFollowsTheLanguage()
    {
        DrawersFixture world;
        QVERIFY(world.opened());
        auto* screen = new LoginScreen;
        world.navigator()->push(screen);
        auto* field = screen->findChild<components::DefaultFormField*>(QStringLiteral("passwordField"));
        QVERIFY(field);
        auto* label = field->findChild<QLabel*>(QStringLiteral("defaultFormFieldLabel"));
        // Compared with the current translation, not a fixed word, so the same check serves both
        // languages.
        QCOMPARE(label->text(), S::of(screen).password());
        world.root->setLocale(QStringLiteral("ar"));
        // The same label object must have changed by the time setLocale returns, since nothing
        // waits here.
        QCOMPARE(label->text(), S::of(screen).password());
        // Without this, the comparison above would also pass if the language had never switched.
        QVERIFY(label->text() != QStringLiteral("Password"));
        world.root->setLocale(QStringLiteral("en"));
    }
};

QUENRIDGE_TEST_MAIN(TestMendsShell)
#include "tst_mends_shell.moc"
