/*
 * Checks how stored sign-in data turns into yes or no answers from the permission and role checks.
 * A test writes JSON text under "permissions", "roles" or "roles_name" through store(), then calls
 * a check that takes no argument and reads the stored text itself. Two tables share their keys:
 * checkTable() gives the function to call and namedIds() the id it should ask for. Each test
 * function and each data row starts on empty stores, because init() and cleanup() run around it.
 */
#include "test_main.h"
#include "modules/login/cubit/RolesManager.h"
#include "modules/login/cubit/permission_manager.h"
#include "modules/permissions/permissions.h"

#include "scratch_stores.h"

#include <QTest>

#include <functional>
#include <map>

namespace {

// Data rows and namedIds() pick a check by its text key, so the checks are held behind one
// signature, bool with no argument. Checks that need an argument are wrapped in a lambda that
// fixes it, such as hasPermission(26020). The map is built on the first call and shared
// afterwards.
const std::map<QString, std::function<bool()>>& checkTable()
{
    static const std::map<QString, std::function<bool()>> table{
        {"customerViewAny", &PermissionCustomerAndServices::customerViewAny},
        {"serviceViewAny", &PermissionCustomerAndServices::serviceViewAny},
        {"leadsViewAny", &PermissionCustomerAndServices::leadsViewAny},
        {"quoteViewAny", &PermissionCustomerAndServices::quoteViewAny},
        {"employeeViewAny", &PermissionEmployeesAndTeams::employeeViewAny},
        {"actualTimesheetViewAny", &PermissionEmployeesAndTeams::actualTimesheetViewAny},
        {"teamViewAny", &PermissionEmployeesAndTeams::teamViewAny},
        {"timesheetLayoutViewAny", &PermissionEmployeesAndTeams::timesheetLayoutViewAny},
        {"timeOffViewAny", &PermissionEmployeesAndTeams::timeOffViewAny},
        {"timeOffList", &PermissionEmployeesAndTeams::timeOffList},
        {"hasServiceContactsViewAnyPermission", &PermissionVendors::hasServiceContactsViewAnyPermission},
        {"hasVendorsViewAnyPermission", &PermissionVendors::hasVendorsViewAnyPermission},
        {"hasTicketViewAnyPermission", &PermissionTicket::hasTicketViewAnyPermission},
        {"hasTaskViewAnyPermission", &PermissionTask::hasTaskViewAnyPermission},
        {"hasSmsViewAnyPermission", &PermissionChat::hasSmsViewAnyPermission},
        {"invoices 26020", [] { return PermissionManager::hasPermission(26020); }},
        {"customer tickets 27010", [] { return PermissionManager::hasPermission(27010); }},
        {"administration", &RoleManager::isAdministration},
        {"role Customer", [] { return RoleManager::hasRole("Customer"); }},
        {"role customer", [] { return RoleManager::hasRole("customer"); }},
        {"role Administrator", [] { return RoleManager::hasRole("Administrator"); }},
    };
    return table;
}

// Every id of the table above, and the check that names it.
const std::map<QString, int>& namedIds()
{
    // A key here must also be a key of checkTable(), since namedChecksAskTheirOwnId() looks it up
    // there with at(), which throws for an unknown name. The administration and role entries of
    // that table are absent here because they depend on stored roles and not on an id.
    static const std::map<QString, int> ids{
        {"customerViewAny", 1010},
        {"employeeViewAny", 2010},
        {"serviceViewAny", 3010},
        {"hasServiceContactsViewAnyPermission", 4010},
        {"actualTimesheetViewAny", 5010},
        {"teamViewAny", 6010},
        {"hasTicketViewAnyPermission", 8010},
        {"timesheetLayoutViewAny", 9010},
        {"hasVendorsViewAnyPermission", 10010},
        {"leadsViewAny", 21010},
        {"quoteViewAny", 22010},
        {"invoices 26020", 26020},
        {"customer tickets 27010", 27010},
        {"hasTaskViewAnyPermission", 28010},
        {"hasSmsViewAnyPermission", 32010},
        {"timeOffViewAny", 35010},
        {"timeOffList", 35070},
    };
    return ids;
}

} // namespace

class TestPermissions : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchStores> stores;

    // The text is written as it stands, so a row can store malformed JSON on purpose. A null text
    // is skipped, while an empty but non-null one would be written.
    void store(const char* key, const QString& text)
    {
        if (!text.isNull())
            QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, text, session::Work::now())));
    }

private slots:
    void init()
    {
        stores = std::make_unique<ScratchStores>();
        QVERIFY(stores->opened());
    }
    void cleanup() { stores.reset(); }

    // A null text leaves the preference unset.
    void checks_data()
    {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QString>("rolesName");
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("expected");

        // A default-constructed QString is null, which is what store() tests for.
        const QString unset;
        QTest::newRow("no ids stored") << unset << unset << unset << "hasTicketViewAnyPermission" << false;
        QTest::newRow("no roles stored") << unset << unset << unset << "administration" << false;
        QTest::newRow("id held") << "[1010,8010]" << unset << unset << "hasTicketViewAnyPermission" << true;
        QTest::newRow("id not held") << "[1010,8010]" << unset << unset << "hasTaskViewAnyPermission" << false;
        // From here to the "not JSON" row the number 8010 is present, but not as an integer
        // element of a list. The check has to answer false for such data and must not throw.
        QTest::newRow("ids sent as texts") << "[\"8010\"]" << unset << unset << "hasTicketViewAnyPermission" << false;
        QTest::newRow("ids as reals") << "[8010.0]" << unset << unset << "hasTicketViewAnyPermission" << false;
        QTest::newRow("not a list") << "{\"8010\":1}" << unset << unset << "hasTicketViewAnyPermission" << false;
        QTest::newRow("not JSON") << "8010," << unset << unset << "hasTicketViewAnyPermission" << false;
        QTest::newRow("32010 opens SMS and fax") << "[32010]" << unset << unset << "hasSmsViewAnyPermission" << true;
        // The administration rows pin an exact match on the stored text: a second role, spaces
        // inside the brackets or a capital letter each turn the answer to false, although the JSON
        // still lists a similar role.
        QTest::newRow("administration exactly") << unset << "[\"administration\"]" << unset << "administration" << true;
        QTest::newRow("administration and more") << unset << "[\"administration\",\"manager\"]" << unset << "administration" << false;
        QTest::newRow("administration with spaces") << unset << "[ \"administration\" ]" << unset << "administration" << false;
        QTest::newRow("Administration capitalised") << unset << "[\"Administration\"]" << unset << "administration" << false;
        QTest::newRow("administration role grants no id") << unset << "[\"administration\"]" << unset << "customerViewAny" << false;
        // Role names come from "roles_name", a key apart from "roles". Here the list is searched,
        // so a name may stand beside others, but its case must match.
        QTest::newRow("role Customer") << unset << unset << "[\"Customer\"]"
                                       << "role Customer" << true;
        QTest::newRow("role in lower case") << unset << unset << "[\"Customer\"]"
                                            << "role customer" << false;
        QTest::newRow("role among others") << unset << unset << "[\"Employee\",\"Administrator\"]"
                                           << "role Administrator" << true;
        QTest::newRow("role names not a list") << unset << unset << "\"Customer\""
                                               << "role Customer" << false;
    }
    void checks()
    {
        QFETCH(QString, permissions);
        QFETCH(QString, roles);
        QFETCH(QString, rolesName);
        QFETCH(QString, check);
        QFETCH(bool, expected);
        store("permissions", permissions);
        store("roles", roles);
        store("roles_name", rolesName);
        QCOMPARE(checkTable().at(check)(), expected);
    }

    // Each named check asks for its own id and no other.
    void namedChecksAskTheirOwnId()
    {
        // Each pass overwrites the list with a single id and then runs all the named checks
        // against it. With "[8010]" stored, hasTicketViewAnyPermission must be true and the other
        // sixteen false, so two checks that asked for the same id would show up.
        for (const auto& [name, id] : namedIds()) {
            store("permissions", QStringLiteral("[%1]").arg(id));
            for (const auto& [other, otherId] : namedIds())
                QVERIFY2(checkTable().at(other)() == (otherId == id), qPrintable(name + " vs " + other));
        }
    }

    // Guards against a check keeping the list from its first call: 8010 is replaced by 28010 with
    // no restart in between, and both answers must change with it.
    void aNewListTakesEffectAtTheNextCheck()
    {
        store("permissions", "[8010]");
        QVERIFY(PermissionTicket::hasTicketViewAnyPermission());
        store("permissions", "[28010]");
        QVERIFY(!PermissionTicket::hasTicketViewAnyPermission());
        QVERIFY(PermissionTask::hasTaskViewAnyPermission());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included
// after it.
QUENRIDGE_TEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"
