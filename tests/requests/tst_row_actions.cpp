// Row actions reached by the keyboard and by screen readers: the notification drawer's read mark and
// bin, and the log list's view, share and select marks, found by their accessible names and run from
// the keyboard, by Tab from the focused row or from the row's menu.
#include "test_main.h"
#include "../drawers/drawers_fixture.h"

#include "core/json.h"
#include "modules/home/home_values.h"
#include "modules/logs/log_screen.h"
#include "modules/notification/notification_drawer.h"
#include "modules/notification/notification_list.h"
#include "shared/local/app_logger.h"
#include "shared/local/hive_service.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>

namespace {

// The shown, named object of the accessibility tree below `node`; none when there is none.
QAccessibleInterface* findNamed(QAccessibleInterface* node, const QString& name)
{
    if (!node)
        return nullptr;
    if (node->text(QAccessible::Name) == name && !node->state().invisible && node->object())
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* hit = findNamed(node->child(i), name))
            return hit;
    return nullptr;
}

QStringList namesOf(QAccessibleInterface* node)
{
    QStringList names;
    for (int i = 0; node && i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i); child && !child->text(QAccessible::Name).isEmpty())
            names << child->text(QAccessible::Name);
    return names;
}

QMenu* openMenu()
{
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000);
    return menu;
}

} // namespace

class TestRowActions : public QObject {
    Q_OBJECT
    std::unique_ptr<DrawersFixture> world;

    QAccessibleInterface* window() const { return QAccessible::queryAccessibleInterface(world->root.get()); }

    // Tab from the focused row reaches the action named `name`: it has the focus and is what a screen
    // reader finds under that name.
    QWidget* tabTo(QWidget* from, const QString& name)
    {
        (void)QTest::qWaitFor([&] { return findNamed(window(), name) != nullptr; }, 2000); // the buttons follow the row
        QWidget* focus = from;
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
            if (!focus || focus->accessibleName() == name)
                break;
        }
        QAccessibleInterface* found = findNamed(window(), name);
        return found && focus && found->object() == focus && found->state().focused ? focus : nullptr;
    }

    static void focusRow(QListView* list, int row)
    {
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(row, 0));
        QTRY_VERIFY(list->hasFocus());
    }

private slots:
    void init()
    {
        world = std::make_unique<DrawersFixture>();
        QVERIFY(world->opened());
        home::notificationCount.reset();
        QApplication::setActiveWindow(world->root.get());
        QVERIFY(QTest::qWaitForWindowActive(world->root.get()));
    }
    void cleanup()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        world.reset();
        home::notificationCount.reset();
    }

    void notificationRowActions()
    {
        boost::json::array mine;
        for (const auto& record : world->server->store().records("Notification"))
            if (json::textOf(record.as_object().at("user_id")) == "1")
                mine.push_back(record);
        std::stable_sort(mine.begin(), mine.end(), [](const auto& x, const auto& y) {
            return json::textOf(x.as_object().at("created_at")) > json::textOf(y.as_object().at("created_at"));
        });
        QCOMPARE(mine.size(), std::size_t(3)); // two unread, then one read
        const QString first = json::textOf(mine[0].as_object().at("id"));
        const QString second = json::textOf(mine[1].as_object().at("id"));
        constants::notifications = mine;
        QCoro::waitFor(HiveService::writeData("notifications", mine, session::Work::now()));

        auto* drawer = world->openDrawer<NotificationDrawer>(true);
        QVERIFY(drawer);
        QTRY_VERIFY(!drawer->isLoading() && home::notificationCount.has_value());
        QListView* list = drawer->listView();

        // Tab from the first row to its read mark; Enter marks it read.
        focusRow(list, 0);
        QWidget* read = tabTo(list, "Mark as read");
        QVERIFY(read);
        QTest::keyClick(read, Qt::Key_Return);
        QTRY_COMPARE(world->server->requestsTo("api/notifications/" + first + "/read").size(), 1);

        // The row is read now: its read mark is inert, so Tab goes past it to the bin.
        QTRY_VERIFY(list->hasFocus());
        QTRY_VERIFY(!list->currentIndex().data(NotificationListModel::UnreadRole).toBool());
        QWidget* bin = tabTo(list, "Delete");
        QVERIFY(bin);
        QTest::keyClick(bin, Qt::Key_Space);
        QTRY_COMPARE(world->server->requestsTo("api/notifications/" + first).size(), 1);
        QCOMPARE(world->server->requestsTo("api/notifications/" + first).first().method, QByteArray("DELETE"));

        // The row's menu (Shift+F10) offers both actions; the keyboard picks "Delete".
        QTRY_COMPARE(drawer->shownList().size(), std::size_t(2));
        focusRow(list, 0);
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(namesOf(QAccessible::queryAccessibleInterface(menu)), (QStringList{"Mark as read", "Delete"}));
        QCOMPARE(menu->activeAction()->text(), QString("Mark as read"));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(world->server->requestsTo("api/notifications/" + second).size(), 1);
        QCOMPARE(world->server->requestsTo("api/notifications/" + second + "/read").size(), 0);
    }

    void logRowActions()
    {
        const QString folder = AppLogger::logDirectory();
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath("2026-12-01_1.txt");
        QFile log(file);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("2026-12-01T10:00:00.000: started\n");
        log.close();
        auto* screen = new LogScreen;
        world->navigator()->push(screen);
        QTRY_VERIFY(screen->logFiles().contains(file));
        QListView* list = screen->fileList();
        focusRow(list, int(screen->logFiles().indexOf(file)));

        // View, Share and Select lie in this order after the row; Space ticks the file.
        QVERIFY(tabTo(list, "View"));
        QVERIFY(tabTo(QApplication::focusWidget(), "Share"));
        QWidget* select = tabTo(QApplication::focusWidget(), "Select");
        QVERIFY(select);
        QAccessibleInterface* box = findNamed(window(), "Select");
        QVERIFY(box->state().checkable && !box->state().checked);
        QTest::keyClick(select, Qt::Key_Space);
        QVERIFY(screen->isTicked(file));
        QTRY_VERIFY(findNamed(window(), "Select")->state().checked);
        // Escape goes back to the row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(list->hasFocus());

        // The menu key opens the row's menu with "View" active; Enter shows the file.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(list, &menuKey);
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(namesOf(QAccessible::queryAccessibleInterface(menu)), (QStringList{"View", "Share", "Select"}));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(world->navigator()->popupCount(), 1);
    }
};

QUENRIDGE_TEST_MAIN(TestRowActions)
#include "tst_row_actions.moc"
