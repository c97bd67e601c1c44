// Every screen that reads a lookup list (every registered screen and form, and the screens a list or a
// details screen opens by itself), with each list it reads refused in turn for too many attempts: the
// rate-limit message shows once on the screens that speak for that list, nothing on the others, and
// the screen still asks for its other lists.
#include "test_main.h"
#include "modules/chat/chat_create_screen.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "modules/employee_team/team_details_screen.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/sms_chat/SmsChat_details_screen.h"
#include "modules/timeoff/availability_request_dialog.h"
#include "modules/vendor/vendor_details_screen.h"
#include "core/detach.h"
#include "ui/message_bar.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "screen_walk.h"

#include <QDate>
#include <QSet>

namespace {

const QString limitText = QStringLiteral("Too many attempts. Please wait one minute before trying again.");

// The server's lookup lists, as the screens read them.
const QStringList lookupPaths = {
    "api/getClients",    "api/getAllLanguages", "api/getEmployees",      "api/getRoles",      "api/getTypesTask",
    "api/getStatusTask", "api/getParentsTask",  "api/getPrioritiesTask", "api/getProvinces",  "api/getCountries",
    "api/getFaxState",   "api/getOrgPhones",    "api/getPhoneCustomers", "api/getPhoneLeads",
};

// The lists a screen speaks for when they are refused; it reads any other silently. A screen that
// reads a list both ways (a lead's main address silently, its further addresses speaking) speaks.
const QHash<QString, QStringList>& speaking()
{
    static const QStringList task{"api/getEmployees", "api/getTypesTask", "api/getStatusTask", "api/getPrioritiesTask",
                                  "api/getParentsTask"};
    static const QStringList employeeForm{"api/getRoles", "api/getEmployees", "api/getAllLanguages"};
    static const QHash<QString, QStringList> table{
        {"CreateTaskScreen", task},
        {"EditTaskScreen", task},
        {"vendor details", {"api/getProvinces"}}, // its further addresses
        {"CustomerCreateScreen", {"api/getAllLanguages"}},
        {"CustomerEditScreen", {"api/getAllLanguages", "api/getProvinces"}}, // languages, address rows
        {"CustomerDetailsScreen", {"api/getProvinces"}},                     // its further addresses
        {"new employee", employeeForm},
        {"EmployeeEditScreen", employeeForm},
        {"employee details", {"api/getRoles", "api/getEmployees"}},
        {"new team", {"api/getEmployees"}},
        {"TeamEditScreen", {"api/getEmployees"}},
        {"team details", {"api/getEmployees"}},
        {"LeadsDetailsScreen", {"api/getProvinces"}}, // its further addresses
        {"LeadsEditScreen", {"api/getProvinces"}},    // its further address rows
        {"VendorEditScreen", {"api/getProvinces"}},   // its further address rows (the shared address row)
        {"ChatListScreen", {"api/getClients"}},
        {"chat create", {"api/getClients"}},
        {"chat profile", {"api/getClients"}},
    };
    return table;
}

// The screens no route opens that read a lookup list, each over the first seeded record it shows.
const QHash<QString, std::function<QWidget*(testsupport::World&)>>& unroutedScreens()
{
    using screenwalk::firstRecord;
    using testsupport::World;
    static const QHash<QString, std::function<QWidget*(World&)>> screens{
        {"vendor details", [](World& world) { return new VendorDetailsScreen(firstRecord(world, QStringLiteral("VendorForm"))); }},
        {"employee details", [](World& world) { return new EmployeeDetailsScreen(firstRecord(world, QStringLiteral("Employee"))); }},
        {"team details", [](World& world) { return new TeamDetailsScreen(firstRecord(world, QStringLiteral("Team"))); }},
        {"chat create", [](World&) { return new ChatCreateScreen; }},
        {"chat profile",
         [](World& world) {
             const auto group = firstRecord(world, QStringLiteral("Chatgroup"));
             return new ChatProfileScreen(json::textAt(group, "id"), json::textAt(group, "client_name"), world.token(), QString(),
                                          boost::json::array(), boost::json::array());
         }},
        {"sms details", [](World& world) { return new SmschatDetailsScreen(firstRecord(world, QStringLiteral("Chatgroup")), [] {}); }},
        {"time-off request", [](World&) { return new AvailabilityRequestDialog(QDate::currentDate()); }},
    };
    return screens;
}

} // namespace

class TestLookupRefusalWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;

    struct Shown {
        std::unique_ptr<ui::Root> root;
        std::shared_ptr<int> limits = std::make_shared<int>(0); // rate-limit messages shown
        QStringList lookupsRead;                                // the lists it asked for
    };

    Shown show(const QString& name)
    {
        Shown shown;
        world_->server().clearRequests();
        shown.root = testsupport::makeRoot(QSize(1280, 860));
        connect(shown.root->messageBar(), &ui::MessageBar::barShown, shown.root.get(), [limits = shown.limits](const QString& text) {
            if (text == limitText)
                ++*limits;
        });
        QWidget* screen = unroutedScreens().contains(name) ? unroutedScreens().value(name)(*world_)
                                                           : screenwalk::openScreenOrForm(*world_, name);
        if (!screen)
            return shown;
        shown.root->setHome(screenwalk::routeNamed(name) ? new CubitAppScope(screen) : screen);
        screenwalk::settleReads(*world_);
        // The chat home reads its contacts once the chat server has taken it in, or when refreshed.
        if (auto* chats = shown.root->findChild<ChatListScreen*>()) {
            detach(chats->refresh());
            screenwalk::settleReads(*world_);
        }
        QSet<QString> read;
        for (const auto& request : world_->server().requests())
            if (lookupPaths.contains(request.path))
                read.insert(request.path);
        shown.lookupsRead = read.values();
        shown.lookupsRead.sort();
        return shown;
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
    }
    void cleanupTestCase() { world_.reset(); }
    void cleanup()
    {
        world_->server().clearOverrides();
        testsupport::settle(50);
    }

    void everyScreen_data()
    {
        screenwalk::addFormRows();
        for (auto it = unroutedScreens().begin(); it != unroutedScreens().end(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }
    void everyScreen()
    {
        QFETCH(QString, name);
        screenwalk::SignedInFor user(*world_, name);
        QVERIFY(user.ready());
        QStringList read;
        {
            const Shown plain = show(name);
            QVERIFY(plain.root);
            read = plain.lookupsRead;
            if (*plain.limits != 0)
                QFAIL("the message shows with no list refused");
        }
        for (const QString& path : speaking().value(name))
            QVERIFY2(read.contains(path), qPrintable(QStringLiteral("%1 does not read %2").arg(name, path)));

        QStringList found;
        for (const QString& refused : std::as_const(read)) {
            world_->server().setOverride(refused, {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
            const Shown shown = show(name);
            world_->server().clearOverride(refused);
            const int expected = speaking().value(name).contains(refused) ? 1 : 0;
            if (*shown.limits != expected)
                found << QStringLiteral("%1 refused: the message showed %2 times, not %3").arg(refused).arg(*shown.limits).arg(expected);
            for (const QString& other : std::as_const(read))
                if (!shown.lookupsRead.contains(other))
                    found << QStringLiteral("%1 refused: %2 was not read").arg(refused, other);
        }
        qInfo("%s reads %s", qPrintable(name), qPrintable(read.join(QStringLiteral(", "))));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }
};

QUENRIDGE_TEST_MAIN(TestLookupRefusalWalk)
#include "tst_lookup_refusal_walk.moc"
