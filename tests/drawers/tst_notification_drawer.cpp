// The notification drawer against the devserver: read and delete marks, "Mark All As Read", "Clear
// All", the unread count, the rows and the links of a body, and an edit from the details a link opens;
// on a machine set to Turkish.
#include "test_main.h"
#include "replies_seen.h"
#include "drawers_fixture.h"
#include "machine_locale.h"

#include "core/clock.h"
#include "core/http.h"
#include "core/json.h"
#include "core/route_args.h"
#include "core/route_names.h"
#include "modules/home/home_values.h"
#include "modules/notification/notification_drawer.h"
#include "modules/notification/notification_list.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/task_form.h"
#include "modules/task/tasks_module.h"
#include "modules/ticket/ticket_details_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/tickets_module.h"
#include "shared/forms/form_screen.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/dropdown_field.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>

#include <cstdlib>
#include <ctime>

namespace {

using boost::json::array;
using boost::json::object;

// Named in the order the drawer shows them, newest first. Sorted by id they would come out as
// older, newest, readOne, so a list ordered by id instead of date fails the comparisons.
const QString newest = QStringLiteral("4f1c2a9e-1b7d-4c3a-9a51-0d6e2f8b1a02");  // unread, links task 2
const QString older = QStringLiteral("4f1c2a9e-1b7d-4c3a-9a51-0d6e2f8b1a01");   // unread, links ticket 3
const QString readOne = QStringLiteral("4f1c2a9e-1b7d-4c3a-9a51-0d6e2f8b1a03"); // read on 2 December

// The item must be an object with an id; at() throws otherwise. A number and a string with the
// same digits give the same text.
QString idOf(const boost::json::value& item)
{
    return json::textOf(item.as_object().at("id"));
}

QStringList ids(const array& items)
{
    QStringList out;
    for (const auto& item : items)
        out.append(idOf(item));
    return out;
}

// Reads the store anew on each call. A missing list and a value that is no array both come back as
// an empty array, so an empty result does not tell them apart.
array stored()
{
    const auto value = QCoro::waitFor(HiveService::readData(QStringLiteral("notifications")));
    return value && value->is_array() ? value->get_array() : array();
}

// The result points into `items` and is valid only as long as that array lives unchanged; nullptr
// when no item has the id.
const object* find(const array& items, const QString& id)
{
    for (const auto& item : items)
        if (idOf(item) == id)
            return &item.as_object();
    return nullptr;
}

// Empty when the item is missing, has no read_at, or holds something other than text there. It
// returns a copy, so it may be called on a temporary such as stored().
QString readAtOf(const array& items, const QString& id)
{
    const object* item = find(items, id);
    const auto* readAt = item ? item->if_contains("read_at") : nullptr;
    return readAt && readAt->is_string() ? json::textOf(*readAt) : QString();
}

// A stored value as text, a list by the ids of its items: "3,5" for [{"id": 3, …}, {"id": "5"}].
QString valueText(const boost::json::value& value)
{
    // Makes lists comparable whether their items are whole records or bare ids, which matters for
    // a field that is saved in one form and kept in the other. The order of the items still
    // counts.
    if (!value.is_array())
        return json::textOf(value);
    QStringList items;
    for (const auto& item : value.get_array())
        items << (item.is_object() && item.get_object().contains("id") ? json::textOf(item.get_object().at("id")) : json::textOf(item));
    return items.join(u',');
}

} // namespace

// Each test gets a fresh world from init(). Most then store a list with seed(), open the drawer
// with openDrawer(), act on it, and compare four places: the rows shown, the stored list, the
// process-wide list and the requests the server received.
class TestNotificationDrawer : public QObject {
    Q_OBJECT
    std::unique_ptr<DrawersFixture> world;
    // Filled by the screen factories below, which run when a link opens a details screen.
    QList<QPair<QString, boost::json::value>> opened; // details screens opened, with their record

    // The administrator's notifications as the home screen stores them: newest first.
    array seedList()
    {
        // Keeps the records of user 1, the administrator. The store may hold the user id as a
        // number, hence the comparison as text.
        array mine;
        for (const auto& record : world->server->store().records(QStringLiteral("Notification")))
            if (json::textOf(record.as_object().at("user_id")) == QLatin1String("1"))
                mine.push_back(record);
        // The timestamps share one ISO format, so comparing them as text orders them by time. The
        // stable sort leaves items with equal times in the order of the store.
        std::stable_sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) {
            return json::textOf(a.as_object().at("created_at")) > json::textOf(b.as_object().at("created_at"));
        });
        return mine;
    }

    // With `processWide` false just the stored list is written, and the process-wide list stays as
    // the fixture left it, empty. Tests use this to tell which of the two a control follows.
    void seed(array list, bool processWide = true)
    {
        // Copied before the list is moved into the store below.
        if (processWide)
            constants::notifications = list;
        QCoro::waitFor(HiveService::writeData(QStringLiteral("notifications"), std::move(list), session::Work::now()));
    }

    // Returns the drawer once its list has loaded and the unread count has a value, or nullptr
    // after five seconds. init() clears the count, so a value here comes from this opening;
    // without that wait a test could act before the buttons have taken their state.
    NotificationDrawer* openDrawer()
    {
        auto* drawer = world->openDrawer<NotificationDrawer>(true);
        const bool ready = drawer && QTest::qWaitFor([&] { return !drawer->isLoading() && home::notificationCount.has_value(); }, 5000);
        return ready ? drawer : nullptr;
    }

    // Asks the delegate for the mark's rectangle, the same geometry that it paints and hit-tests
    // with, so a changed layout moves the click too. The layout direction is passed because the
    // marks swap sides in a right-to-left window.
    static QPoint pointOf(NotificationDrawer* drawer, int row, NotificationDelegate::Part part)
    {
        QListView* list = drawer->listView();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        return NotificationDelegate::markRect(rect, list->layoutDirection(), part).center();
    }

    // Clicks the viewport, since visualRect() gives positions in its coordinates. The row has to
    // be in view for the click to reach it.
    static void tap(NotificationDrawer* drawer, int row, NotificationDelegate::Part part)
    {
        QTest::mouseClick(drawer->listView()->viewport(), Qt::LeftButton, {}, pointOf(drawer, row, part));
    }

    static QPushButton* button(NotificationDrawer* drawer, const char* name)
    {
        return drawer->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // The page now showing in the drawer's stacked widget: either the list or the empty view.
    static QWidget* page(NotificationDrawer* drawer) { return drawer->findChild<QStackedWidget*>()->currentWidget(); }

public:
    // Qt Test runs this hook before the application object is made, so the locale is in place when
    // Qt first reads it. datesAreShownInLocalTime() checks that it took effect.
    static void initMain() { testsupport::useMachineLocale("tr_TR.UTF-8"); }

private slots:
    void init()
    {
        for (const char* name : {"TicketDetailsScreen", "TaskDetailsScreen"})
            routes::registerFactory(QString::fromLatin1(name), [this, name](const boost::json::value& record) {
                opened.append({QString::fromLatin1(name), record});
                auto* screen = new QWidget;
                screen->setObjectName(QString::fromLatin1(name));
                return screen;
            });
        world = std::make_unique<DrawersFixture>();
        QVERIFY(world->opened());
        // The fixture does not touch this global, and openDrawer() relies on it being empty.
        home::notificationCount.reset();
        opened.clear();
        // With the clock fixed, a mark made during a test has the stamp 2026-12-14T09:30:00.000.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    }
    void cleanup()
    {
        // The drawer goes first, while the clock and the count it works with are still those of
        // the test.
        world.reset();
        Clock::setNow(std::nullopt);
        home::notificationCount.reset();
    }

    void theReadMarkMarksOneItemRead()
    {
        seed(seedList());
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        // Row numbers in the tests follow from this order: 0 is the newest, 1 the older one, 2 the
        // one already read.
        QCOMPARE(ids(drawer->shownList()), (QStringList{newest, older, readOne}));
        QCOMPARE(home::notificationCount, std::optional<std::int64_t>(2));

        // A read row's mark is inert.
        tap(drawer, 2, NotificationDelegate::Part::ReadMark);
        tap(drawer, 0, NotificationDelegate::Part::ReadMark);
        // One count request came from the opening and one follows the mark. The checks after it do
        // not wait, so both lists must have been stamped by the time the count is asked again.
        QTRY_COMPARE(world->server->requestsTo("api/getNotificationCount").size(), 2);
        const auto reads = world->server->requestsTo(QStringLiteral("api/notifications/%1/read").arg(newest));
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().method, QByteArray("POST"));
        QCOMPARE(reads.first().bearerToken(), QString::fromLatin1(DrawersFixture::adminToken));
        // Checked after the other mark has been dealt with, so a request wrongly sent by the first
        // tap would have had time to arrive.
        QCOMPARE(world->server->requestsTo(QStringLiteral("api/notifications/%1/read").arg(readOne)).size(), 0);

        const QString stamp = QStringLiteral("2026-12-14T09:30:00.000");
        QCOMPARE(readAtOf(stored(), newest), stamp);
        QCOMPARE(readAtOf(constants::notifications, newest), stamp);
        QCOMPARE(readAtOf(stored(), older), QString());
        // The rows may follow the store a little later, hence the wait.
        QTRY_COMPARE(readAtOf(drawer->shownList(), newest), stamp);
        const QModelIndex row = drawer->listView()->model()->index(0, 0);
        QCOMPARE(row.data(NotificationListModel::UnreadRole).toBool(), false);
        // Once read, a row shows the time it was read instead of the time it came.
        QCOMPARE(row.data(NotificationListModel::DateRole).toString(), QStringLiteral("2026-12-14 09:30 AM"));
    }

    void aReadMarkOutsideTheProcessWideListChangesNothing()
    {
        // The item is in the stored list, and so on screen, but not in the process-wide one.
        seed(seedList(), false);
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QCOMPARE(drawer->shownList().size(), std::size_t(3));
        tap(drawer, 0, NotificationDelegate::Part::ReadMark);
        // There is no event to wait for when nothing should happen; the pause gives a wrong
        // request time to reach the server.
        QTest::qWait(100);
        QCOMPARE(world->server->requestsTo(QStringLiteral("api/notifications/%1/read").arg(newest)).size(), 0);
        QCOMPARE(readAtOf(stored(), newest), QString());
        // The one request is from the opening of the drawer.
        QCOMPARE(world->server->requestsTo("api/getNotificationCount").size(), 1);
    }

    void theBinDeletesTheItemOfItsRow_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused") << 500;
    }
    void theBinDeletesTheItemOfItsRow()
    {
        QFETCH(int, status);
        array list = seedList();
        // A fourth item puts the deleted row in the middle. If it were the last, removing the last
        // row by mistake would look just as right.
        list.push_back(object{{"id", "extra-4"}, {"title", "Fourth"}, {"body", "<p>4</p>"}, {"created_at", "2026-11-01T08:00:00Z"}});
        world->server->store()
            .records(QStringLiteral("Notification"))
            .push_back(object{{"id", "extra-4"}, {"user_id", 1}, {"title", "Fourth"}, {"created_at", "2026-11-01T08:00:00Z"}});
        seed(list);
        // The refusal is set for this one item's address, so the list and the count still load as
        // usual.
        if (status != 200)
            world->server->setOverride(QStringLiteral("api/notifications/%1").arg(readOne), {.status = status});
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);

        // Made before the tap, so that it is already watching when the reply goes out.
        const testsupport::RepliesSeen replies(*world->server);
        tap(drawer, 2, NotificationDelegate::Part::DeleteMark);
        QTRY_COMPARE(world->server->requestsTo(QStringLiteral("api/notifications/%1").arg(readOne)).size(), 1);
        QCOMPARE(world->server->requestsTo(QStringLiteral("api/notifications/%1").arg(readOne)).first().method, QByteArray("DELETE"));
        const QStringList after = status == 200 ? QStringList{newest, older, "extra-4"} : QStringList{newest, older, readOne, "extra-4"};
        // An accepted delete is followed by two more count requests after the one from the
        // opening. A refused one has no such follow-up to wait for, so that case waits for its
        // reply instead.
        if (status == 200)
            QTRY_COMPARE(world->server->requestsTo("api/getNotificationCount").size(), 3);
        else
            QVERIFY(replies.allAnswered(QStringLiteral("api/notifications/%1").arg(readOne))); // the refusal handled
        QTRY_COMPARE(ids(drawer->shownList()), after);
        QCOMPARE(ids(stored()), after);
        // The process-wide list drops the item too, so that "Mark All As Read" cannot store it again.
        QCOMPARE(ids(constants::notifications), after);
    }

    // A delete answered after its user signed out and the next one signed in stores nothing: the next
    // user's stored list, process-wide list and unread count stay as they are.
    void aDeleteAnsweredAfterSignOutChangesNothing()
    {
        seed(seedList());
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        const QString path = QStringLiteral("api/notifications/%1").arg(readOne);
        // The server receives the delete but keeps back its answer until release(), which lets the
        // change of user happen in between.
        world->server->hold(path);
        tap(drawer, 2, NotificationDelegate::Part::DeleteMark);
        // The request must have arrived before the sign-out, or the case would not test a late
        // answer.
        QTRY_COMPARE(world->server->heldCount(path), 1);

        // Sign-out, as the account holder does it, then the next user's list as the home screen stores it.
        session::Work::endAll();
        // The signed-in user's work has just been ended, so the clearing runs as work of the
        // device instead.
        QCoro::waitFor(HiveService::deleteAllData(session::Work::device()));
        QCoro::waitFor(CacheHelper::clearData(session::Work::device()));
        constants::notifications.clear();
        QVERIFY(world->world().signIn(QStringLiteral("staff")));
        const array next{object{{"id", "staff-1"}, {"title", "Yours"}, {"created_at", "2026-12-13T08:00:00Z"}}};
        // Written after the new sign-in, so that Work::now() belongs to the staff user.
        seed(next);
        // A number unlike the real count, so a refresh caused by the late answer would show as a
        // changed value.
        home::notificationCount = 9;
        const qsizetype counts = world->server->requestsTo("api/getNotificationCount").size();

        const testsupport::RepliesSeen replies(*world->server);
        world->server->release(path);
        QVERIFY(replies.allAnswered(path)); // the late answer has come and been handled
        // Lets anything that the late answer may have started finish before the lists are
        // compared.
        testsupport::World::settle();
        QCOMPARE(ids(stored()), QStringList{"staff-1"});
        QCOMPARE(ids(constants::notifications), QStringList{"staff-1"});
        QCOMPARE(home::notificationCount, std::optional<std::int64_t>(9));
        QCOMPARE(world->server->requestsTo("api/getNotificationCount").size(), counts);
    }

    // In the accepted case the two unread items get the present time and the read one keeps its
    // own stamp; in the refused case no item is stamped.
    void markAllAsReadKeepsEarlierStamps_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused") << 500;
    }
    void markAllAsReadKeepsEarlierStamps()
    {
        QFETCH(int, status);
        seed(seedList());
        if (status != 200)
            world->server->setOverride(QStringLiteral("api/markAllAsRead"), {.status = status});
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QPushButton* markAll = button(drawer, "markAllButton");
        // Enabled because the server counts two unread items.
        QVERIFY(markAll->isEnabled());
        const testsupport::RepliesSeen replies(*world->server);
        markAll->click();
        QTRY_COMPARE(world->server->requestsTo("api/markAllAsRead").size(), 1);

        const QString earlier = QStringLiteral("2026-12-02T12:00:00Z");
        const QString now = QStringLiteral("2026-12-14T09:30:00.000");
        if (status != 200) {
            // The reply has been handled by now, so unchanged lists mean that the refusal was
            // respected and not merely that it was still on its way.
            QVERIFY(replies.allAnswered("api/markAllAsRead"));
            QCOMPARE(readAtOf(stored(), newest), QString());
            QCOMPARE(readAtOf(constants::notifications, older), QString());
            QVERIFY(markAll->isEnabled());
            return;
        }
        QTRY_VERIFY(!markAll->isEnabled()); // the count is 0 now
        // Both copies have to agree, or a later write from the process-wide list would bring back
        // the old state in the store.
        for (const array& list : {stored(), constants::notifications}) {
            QCOMPARE(readAtOf(list, newest), now);
            QCOMPARE(readAtOf(list, older), now);
            QCOMPARE(readAtOf(list, readOne), earlier);
        }
        QTRY_COMPARE(readAtOf(drawer->shownList(), older), now);
    }

    void clearAllEmptiesEverything()
    {
        seed(seedList());
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QPushButton* clearAll = button(drawer, "clearAllButton");
        QVERIFY(clearAll->isEnabled());
        QVERIFY(page(drawer)->isAncestorOf(drawer->listView())); // the list with its row actions
        clearAll->click();
        // Waits for the page to change; the checks after it read the button, both lists and the
        // count at once, so all of them must be done by then.
        QTRY_COMPARE(page(drawer)->objectName(), QStringLiteral("notificationEmpty"));
        QVERIFY(!clearAll->isEnabled());
        QVERIFY(constants::notifications.empty());
        QCOMPARE(stored().size(), std::size_t(0));
        QCOMPARE(home::notificationCount, std::optional<std::int64_t>(0));
        // Only the signed-in user's notifications went.
        QCOMPARE(world->server->store().records(QStringLiteral("Notification")).size(), std::size_t(2));
    }

    // The rows come from the stored list, but the button looks at the process-wide one, which is
    // empty here. So rows are shown while "Clear All" stays disabled.
    void clearAllFollowsTheProcessWideList()
    {
        seed(seedList(), false);
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QVERIFY(page(drawer)->isAncestorOf(drawer->listView())); // the list with its row actions
        QVERIFY(!button(drawer, "clearAllButton")->isEnabled());
    }

    // The button goes by the number in the server's answer and not by the rows: 3 enables it,
    // while 0, the text "3" and a failed request leave it disabled.
    void markAllAsReadFollowsTheCount_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("count 0") << 200 << QByteArray(R"({"count":0})") << false;
        QTest::newRow("count 3") << 200 << QByteArray(R"({"count":3})") << true;
        QTest::newRow("count as text") << 200 << QByteArray(R"({"count":"3"})") << false;
        QTest::newRow("refused") << 500 << QByteArray(R"({"message":"Server Error"})") << false;
    }
    void markAllAsReadFollowsTheCount()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, enabled);
        seed(seedList()); // two unread items whatever the count says
        // Set before the drawer opens, because opening it is what asks for the count.
        world->server->setOverride(QStringLiteral("api/getNotificationCount"), {.status = status, .body = body});
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QCOMPARE(button(drawer, "markAllButton")->isEnabled(), enabled);
    }

    void emptyOrMissingStoredListShowsTheEmptyView()
    {
        // Nothing is seeded, so this world has no stored list at all.
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QCOMPARE(page(drawer)->objectName(), QStringLiteral("notificationEmpty"));
        QVERIFY(page(drawer)->findChild<QLabel*>(QStringLiteral("noDataMessage"))->text().contains(QLatin1String("notifications")));
    }

    void rowsShowTheirFieldsOrTheirStandIns()
    {
        const array items{
            object{{"id", "a"}, {"title", "No Title"}, {"body", "<p>hidden</p>"}, {"created_at", "2026-12-01T10:00:00"}},
            object{{"id", "b"}, {"created_at", "2026-12-01T15:07:00"}},
            object{{"id", "c"}, {"title", "Read"}, {"body", "<b>x</b>"}, {"created_at", "2026-12-01T10:00:00"}, {"read_at", "bad date"}},
        };
        seed(items);
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QAbstractItemModel* model = drawer->listView()->model();
        auto at = [model](int row, int role) { return model->index(row, 0).data(role); };
        QVERIFY(at(0, NotificationListModel::HiddenRole).toBool());
        // A hidden row stays in the model with no height, so the row numbers of the others do not
        // shift.
        QCOMPARE(drawer->listView()->visualRect(model->index(0, 0)).height(), 0);
        QCOMPARE(at(1, NotificationListModel::TitleRole).toString(), QStringLiteral("No Title"));
        QCOMPARE(at(1, NotificationListModel::BodyRole).toString(), QStringLiteral("No Body"));
        QVERIFY(!at(1, NotificationListModel::HiddenRole).toBool());
        // The time has no zone and is taken as local: 15:07 becomes 03:07 PM.
        QCOMPARE(at(1, NotificationListModel::DateRole).toString(), QStringLiteral("2026-12-01 03:07 PM"));
        // A read item with an unreadable read time shows no date, and does not fall back to the
        // time it came.
        QCOMPARE(at(2, NotificationListModel::DateRole).toString(), QString()); // read, with no readable date
        QVERIFY(drawer->listView()->visualRect(model->index(1, 0)).height() > 20);
    }

    // In local time, as the interface writes times whatever the machine's language: "PM" in English,
    // the Arabic marker in Arabic.
    void datesAreShownInLocalTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("unread"); // the time it came
        QTest::addColumn<QString>("read");   // the time it was read
        // The first-strong isolate and its closing mark, which enclose the Arabic line so that its
        // digits and letters keep their order within other text.
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
        QTest::newRow("en") << "en"
                            << "2024-05-01 03:07 PM"
                            << "2024-05-02 12:30 AM";
        // The two letters are the Arabic markers for afternoon and morning.
        QTest::newRow("ar") << "ar" << fsi + "2024-05-01 03:07 " + QChar(0x0645) + pdi << fsi + "2024-05-02 12:30 " + QChar(0x0635) + pdi;
    }
    void datesAreShownInLocalTime()
    {
        QFETCH(QString, locale);
        QFETCH(QString, unread);
        QFETCH(QString, read);
        // On an English machine the test would pass even if the dates followed the system's
        // language, so it insists on another one.
        QVERIFY2(QLocale::system().language() != QLocale::English, qPrintable(QLocale::system().name()));
        world->root->setLocale(locale);
        const QByteArray zone = qgetenv("TZ");
        // POSIX zone strings count the other way round, so -02:00 lies ahead of UTC and 13:07Z is
        // shown as 15:07, that is 03:07 PM.
        qputenv("TZ", "UTC-02:00"); // two hours ahead of UTC
        // Makes the C library read the changed variable.
        tzset();
        const QString shown = NotificationListModel::dateLine(object{{"created_at", "2024-05-01T13:07:00Z"}});
        // The read time has no zone, so it is already local and stays 00:30, shown as 12:30 AM.
        const QString shownRead = NotificationListModel::dateLine(
            object{{"created_at", "2024-05-01T13:07:00Z"}, {"read_at", "2024-05-02T00:30:00.000"}});
        // Restored before the comparisons, since a failing one returns at once. A null value means
        // that the variable was unset, as opposed to set but empty.
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        QCOMPARE(shown, unread);
        QCOMPARE(shownRead, read);
    }

    void linksOpenTheRecordTheyName_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("cacheKey");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("screen"); // empty: nothing opens
        QTest::addColumn<QByteArray>("record");

        // A cached first page as the list screens get it, with the rows in `data` inside an outer
        // `data`.
        const QByteArray tickets = R"({"data":{"current_page":1,"data":[{"id":41,"title":"Printer"},{"id":42,"title":"VPN"}]}})";
        QTest::newRow("ticket in the page") << "http://127.0.0.1/x/tickets/42"
                                            << "TicketF0P1" << tickets << "TicketDetailsScreen" << QByteArray(R"({"id":42,"title":"VPN"})");
        // With a page cached, a ticket found nowhere still opens the details, on an empty record.
        // The case without a cached page below opens nothing for the same address.
        QTest::newRow("ticket neither in the page nor at the server")
            << "http://127.0.0.1/x/tickets/9999"
            << "TicketF0P1" << tickets << "TicketDetailsScreen" << QByteArray("{}");
        // The id is text in this page and still matches the number at the end of the address. The
        // host differs from the other rows and plays no part.
        QTest::newRow("task, id as text") << "https://demo.example/app/tasks/2"
                                          << "TaskF0P1" << QByteArray(R"({"data":{"data":[{"id":"2","name":"Drill"}]}})")
                                          << "TaskDetailsScreen" << QByteArray(R"({"id":"2","name":"Drill"})");
        QTest::newRow("no cached page, not at the server") << "http://127.0.0.1/x/tickets/9999"
                                                           << "" << QByteArray() << "" << QByteArray();
        // The same id as in the first row, but the path lacks the leading segment before
        // "tickets", so it does not count as a link to a record.
        QTest::newRow("two segments") << "http://127.0.0.1/tickets/42"
                                      << "TicketF0P1" << tickets << "" << QByteArray();
        QTest::newRow("another kind") << "http://127.0.0.1/x/leads/42"
                                      << "TicketF0P1" << tickets << "" << QByteArray();
        QTest::newRow("no address") << ""
                                    << "TicketF0P1" << tickets << "" << QByteArray();
    }
    void linksOpenTheRecordTheyName()
    {
        QFETCH(QString, href);
        QFETCH(QString, cacheKey);
        QFETCH(QByteArray, page);
        QFETCH(QString, screen);
        QFETCH(QByteArray, record);
        // Written before the drawer opens and waited for, so the link finds the page.
        if (!cacheKey.isEmpty())
            QCoro::waitFor(HiveService::writeData(cacheKey, *json::parse(page), session::Work::now()));
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QCoro::waitFor(drawer->openLink(href));
        if (screen.isEmpty()) {
            // No factory ran, and the host frame is still the one screen on the navigator.
            QVERIFY(opened.isEmpty());
            QCOMPARE(world->navigator()->depth(), 1);
            return;
        }
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first, screen);
        QCOMPARE(opened.first().second, *json::parse(record));
        QCOMPARE(world->navigator()->topScreen()->objectName(), screen);
    }

    // A link to a ticket or task that is not on the cached first page, or with no page cached: the
    // details open on the record as the server holds it, and an edit of one field from them is stored on
    // that record, the rest of it kept.
    void aLinkOffThePageOpensTheRecordToEdit_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("cacheKey"); // empty: no page cached
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("titleKey"); // the field edited
        QTest::addColumn<QString>("keptKey");  // a field the edit leaves

        QTest::newRow("ticket off the page") << "http://127.0.0.1/x/tickets/7"
                                             << "TicketF0P1"
                                             << "Ticket"
                                             << "7"
                                             << "subject"
                                             << "priority";
        QTest::newRow("task off the page") << "http://127.0.0.1/x/tasks/1"
                                           << "TaskF0P1"
                                           << "Task"
                                           << "1"
                                           << "title"
                                           << "employees";
        QTest::newRow("ticket, no page cached") << "http://127.0.0.1/x/tickets/7"
                                                << ""
                                                << "Ticket"
                                                << "7"
                                                << "subject"
                                                << "priority";
        QTest::newRow("task, no page cached") << "http://127.0.0.1/x/tasks/1"
                                              << ""
                                              << "Task"
                                              << "1"
                                              << "title"
                                              << "employees";
    }
    void aLinkOffThePageOpensTheRecordToEdit()
    {
        QFETCH(QString, href);
        QFETCH(QString, cacheKey);
        QFETCH(QString, model);
        QFETCH(QString, id);
        QFETCH(QString, titleKey);
        QFETCH(QString, keptKey);
        // The modules come first, so that the recording factories registered after them are the
        // ones that answer for the two details routes.
        tickets::registerModule();
        tasks::registerModule();
        // The real details, their record noted.
        routes::registerFactory(route::TicketDetailsScreen, [this](const boost::json::value& record) -> QWidget* {
            opened.append({QStringLiteral("TicketDetailsScreen"), record});
            return new TicketDetailsScreen(routes::args::record(record));
        });
        routes::registerFactory(route::TaskDetailsScreen, [this](const boost::json::value& record) -> QWidget* {
            opened.append({QStringLiteral("TaskDetailsScreen"), record});
            return new TaskDetailsScreen(routes::args::record(record));
        });
        // Holds neither ticket 7 nor task 1, so the record has to come from the server.
        const QByteArray otherRows = R"({"data":{"current_page":1,"data":[{"id":41,"title":"Printer"},{"id":2,"title":"Pack"}]}})";
        if (!cacheKey.isEmpty())
            QCoro::waitFor(HiveService::writeData(cacheKey, *json::parse(otherRows), session::Work::now()));
        const auto* stored = world->server->store().find(model, id);
        QVERIFY(stored);
        const QString title = json::textAt(*stored, titleKey.toStdString());
        // A copy, taken before the edit: `stored` points into the server's store, where saving may
        // change or replace the record. It is looked up again after the submit for the same
        // reason.
        const boost::json::value kept = stored->at(keptKey.toStdString());
        QVERIFY(!title.isEmpty());

        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QCoro::waitFor(drawer->openLink(href));
        QCOMPARE(opened.size(), 1);
        const auto& record = opened.first().second.as_object();
        QCOMPARE(json::textAt(record, "id"), id);
        QCOMPARE(json::textAt(record, titleKey.toStdString()), title);
        QWidget* details = world->navigator()->topScreen();
        // The two details screens show their title in different ways; the result is empty while a
        // task has no title label yet.
        const auto shownTitle = [details]() -> QString {
            if (auto* ticket = qobject_cast<TicketDetailsScreen*>(details))
                return ticket->shown(QStringLiteral("subject"));
            auto* label = details->findChild<QLabel*>(QStringLiteral("taskTitle"));
            return label ? label->text() : QString();
        };
        QTRY_COMPARE(shownTitle(), title);

        auto* edit = details->findChild<QAbstractButton*>(QStringLiteral("editButton"));
        QVERIFY(edit);
        edit->click();
        // Becomes null when the form is deleted, which is how the test later sees that it has
        // closed.
        QPointer<FormScreen> form;
        // The search is part of the condition, so each try looks again until the form exists and
        // is ready.
        QTRY_VERIFY((form = world->root->findChild<FormScreen*>()) && form->isReady());
        const QString changed = title + QStringLiteral(" (moved)");
        if (auto* ticketForm = qobject_cast<TicketEditScreen*>(form)) {
            // The lists load separately from the form. Priority, the field that must survive the
            // edit, is one of them, so all five must have settled before the save.
            for (const char* label : {"Employee", "Team", "Status", "Types", "Priority"})
                QTRY_VERIFY(!ticketForm->choice(QString::fromLatin1(label))->isPending());
            QCOMPARE(ticketForm->subjectField()->text(), title);
            ticketForm->subjectField()->setText(changed);
        } else {
            // A form that is not the ticket's must be the task's; the check below stops the test
            // otherwise.
            auto* taskForm = qobject_cast<TaskForm*>(form);
            QVERIFY(taskForm);
            QTRY_VERIFY(taskForm->field(TaskForm::State)->itemCount() > 0);
            QCOMPARE(taskForm->subject()->text(), title);
            taskForm->subject()->setText(changed);
        }
        QCoro::waitFor(form->submit());
        // An accepted save closes the form.
        QTRY_VERIFY(!form);
        stored = world->server->store().find(model, id);
        QVERIFY(stored);
        QCOMPARE(json::textAt(*stored, titleKey.toStdString()), changed);
        QCOMPARE(valueText(stored->at(keptKey.toStdString())), valueText(kept));
        // The details screen under the form must show the new title without being opened again.
        QTRY_COMPARE(shownTitle(), changed);
    }

    void aClickOnALinkInTheBodyFollowsIt()
    {
        // Ticket 3 is put in the cached page as a bare id, so the record that opens shows where it
        // was taken from.
        QCoro::waitFor(HiveService::writeData(QStringLiteral("TicketF0P1"), *json::parse(QByteArray(R"({"data":{"data":[{"id":3}]}})")),
                                              session::Work::now()));
        seed(seedList());
        NotificationDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QListView* list = drawer->listView();
        const QModelIndex row = list->model()->index(1, 0); // "#3 New workstation set-up"
        const QRect body = NotificationDelegate::bodyRect(list->visualRect(row), list->layoutDirection(), row);
        QTextDocument* document = static_cast<NotificationListModel*>(list->model())->bodyDocument(1);
        // Looks for the link by trying points two pixels apart until one lies on an anchor, since
        // its place depends on the font. The document's coordinates start at the body's top left
        // corner, which is added to get a viewport position. Both loops stop once `target` is set.
        QPoint target;
        for (int x = 0; x < body.width() && target.isNull(); x += 2)
            for (int y = 0; y < body.height() && target.isNull(); y += 2)
                if (!document->documentLayout()->anchorAt(QPointF(x, y)).isEmpty())
                    target = body.topLeft() + QPoint(x, y);
        QVERIFY(!target.isNull());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, target);
        QTRY_COMPARE(world->navigator()->topScreen()->objectName(), QStringLiteral("TicketDetailsScreen"));
        // Just the id, as in the cached page; the server's record of ticket 3 would have more
        // fields.
        QCOMPARE(opened.first().second, boost::json::value(object{{"id", 3}}));
    }

    // These cases talk to the test server directly, to show that the drawer's tests run against
    // one that does refuse requests. A user asking for another's item gets 404, the same answer as
    // for one that does not exist, and a known path with the wrong method gets 405.
    void theServerGuardsItsNotifications_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        const QString admin = QString::fromLatin1(DrawersFixture::adminToken);
        const QString staff = QStringLiteral("dev-staff-9b2d61f0a7c3e845");
        QTest::newRow("no token") << QByteArray("DELETE") << "notifications/" + older << QString() << 401;
        QTest::newRow("another user's item") << QByteArray("DELETE") << "notifications/" + older << staff << 404;
        QTest::newRow("wrong method") << QByteArray("GET") << "notifications/" + older + "/read" << admin << 405;
        QTest::newRow("read") << QByteArray("POST") << "notifications/" + older + "/read" << admin << 200;
        QTest::newRow("read all without a token") << QByteArray("GET") << QStringLiteral("markAllAsRead") << QString() << 401;
    }
    void theServerGuardsItsNotifications()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, token);
        QFETCH(int, status);
        net::HttpRequest request(method, net::endpoint(world->server->apiUrl(), path));
        // An empty token sends the request with no bearer token at all.
        if (!token.isEmpty())
            request.bearer(token);
        QCOMPARE(QCoro::waitFor(net::send(request)).status, status);
    }
};

QUENRIDGE_TEST_MAIN(TestNotificationDrawer)
#include "tst_notification_drawer.moc"
