// The new-customer and edit forms against the devserver: the record each sends, the edit fill, the rows,
// the dates, failures that keep every input, the password rule, and pictures of both forms.
#include "test_main.h"
#include "Api/crud_api.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/customer/customer_create_screen.h"
#include "modules/customer/customer_edit_screen.h"
#include "modules/customer/customer_form.h"
#include "modules/customer/customer_lookups.h"
#include "modules/customer/customer_service_screens.h"
#include "modules/customer/customers_module.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/address/address_widget.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include "screenshot.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;
using boost::json::array;
using boost::json::object;
using customers::CustomerForm;

namespace {

using testsupport::objectOf;

// Gives the keys in the order the object holds them. Boost.JSON keeps insertion order, so a
// comparison with a fixed list also pins the order in which the record was built. The key is a
// string view without a promised terminator, so its length is passed along.
QStringList keysOf(const object& record)
{
    QStringList keys;
    for (const auto& [key, value] : record)
        keys << QString::fromUtf8(key.data(), qsizetype(key.size()));
    return keys;
}

// Messages caught in the debug output while it runs.
struct DebugLines {
    // The handler is a plain function and cannot carry an object, so it finds its target through
    // the static pointer. The pointer is set before the handler is installed: a message arriving
    // straight after the install already has a place to go. There is one pointer, so two of these
    // must not be alive at once; the second would take over the first one's messages, and its end
    // would clear the pointer for both.
    DebugLines()
    {
        instance = this;
        previous = qInstallMessageHandler(&DebugLines::handle);
    }
    // Takes the steps back in reverse: first the old handler returns, then the pointer is cleared.
    ~DebugLines()
    {
        qInstallMessageHandler(previous);
        instance = nullptr;
    }
    // Stores the bare text without its type or context, then hands the message on to the handler
    // that was there before, so that the test's own log still shows it.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (instance)
            instance->lines << message;
        if (instance && instance->previous)
            instance->previous(type, context, message);
    }
    QStringList lines;
    QtMessageHandler previous = nullptr;
    static inline DebugLines* instance = nullptr;
};

} // namespace

// Each test builds its own devserver world and root window, puts a form on it, acts through the
// form's fields or methods, and then looks at the record body, the requests the server received or
// the widgets. A slot ending in _data fills the table for the slot of the same name, which runs
// once per row. The clock, the message handler and the write time-out are process-wide, so a test
// that changes one puts it back.
class TestCustomerForms : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this slot once, before the first test, so the module is registered by the time a
    // screen is made.
    void initTestCase() { customers::registerModule(); }

    // Steps are names separated by ";" and run in order on a fresh create form; an empty string
    // leaves the form as it opened. Since ";" also separates the expected pairs, no expected value
    // may contain one.
    void createRecord_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected"); // key=value JSON pairs separated by ";"
        QTest::newRow("business never ticked") << ""
                                               << R"(is_business=0;organization_name=" ";department=" ")";
        // "Acme" is typed while the box is ticked and the box is then cleared. The record must
        // hold a single space, as if nothing had been typed: text left in the hidden field must
        // not reach the server.
        QTest::newRow("ticked typed unticked") << "business;typeOrg;unbusiness"
                                               << R"(is_business=0;organization_name=" ";department=" ")";
        QTest::newRow("remote never ticked") << ""
                                             << R"(remote_access=0;username="";password="")";
        // Billing is off, yet its fields still go out with defaults. The dates follow from the
        // fixed clock in the test: today is 2026-03-10, so the start is that day and the end the
        // day after.
        QTest::newRow("billing never ticked")
            << ""
            << R"(activate=0;billing_frequency="ondemand";billing_start_date="2026-03-10";billing_end_date="2026-03-11")";
        QTest::newRow("no country") << ""
                                    << "country=null;prov=null;salutation=null";
        // A row added and left blank is still sent, with null for province and country and empty
        // strings for the rest. Both rows appear, so equal rows are not merged.
        QTest::newRow("two empty rows")
            << "address;address"
            << R"(other_addresses=[{"prov":null,"city":"","country":null,"unit":"","address":"","postal":""},{"prov":null,"city":"","country":null,"unit":"","address":"","postal":""}])";
        QTest::newRow("contact without salutation") << "contact"
                                                    << R"(other_contacts=[{"salutation":null,"name":"","email":"","phone":""}])";
        QTest::newRow("account and language") << ""
                                              << R"(account_id=4036;language="en")";
    }
    // Opens the create form at a fixed time, runs the row's steps, and checks the record twice:
    // the full key list, which is the same for all rows, and then the values the row names.
    void createRecord()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        testsupport::World world;
        QVERIFY(world.ready());
        // The time must be fixed before the screen is built, because the form takes its default
        // billing dates from it. It is released right after the screen is shown, so those dates
        // must already be in the form by then.
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        auto root = testsupport::makeRoot(QSize(900, 900));
        auto* screen = new CustomerCreateScreen;
        root->setHome(screen);
        Clock::setNow(std::nullopt);
        // The account number, the default language and the countries come from separate requests.
        // Without this wait the record could be read too early, and the row expecting account_id
        // 4036 and language "en" would fail by chance.
        QTRY_VERIFY(!screen->lookups()->languages.empty() && !screen->lookups()->accountIdText.isEmpty() &&
                    !screen->lookups()->countries.empty());
        CustomerForm* form = screen->form();
        for (const QString& step : steps.split(';', Qt::SkipEmptyParts)) {
            if (step == "business")
                form->setBusiness(true);
            else if (step == "unbusiness")
                form->setBusiness(false);
            else if (step == "typeOrg")
                form->organizationNameField->setText("Acme");
            else if (step == "address")
                form->addAddressWidget();
            else if (step == "contact")
                form->addContactPersonWidget();
        }
        const object record = screen->customerRecord();
        // List equality covers presence, absence and order, so a key added, dropped or moved in
        // the record fails here for each row of the table.
        QCOMPARE(keysOf(record),
                 (QStringList{"account_id",
                              "is_business",
                              "organization_name",
                              "department",
                              "remote_access",
                              "username",
                              "password",
                              "activate",
                              "billing_frequency",
                              "billing_start_date",
                              "billing_end_date",
                              "salutation",
                              "name",
                              "email",
                              "phone",
                              "unit",
                              "address",
                              "city",
                              "prov",
                              "country",
                              "postal",
                              "other_addresses",
                              "other_contacts",
                              "language"}));
        // A pair is cut at its first "=": is_business=0 gives the key is_business and the JSON
        // text 0. Anything after that first sign belongs to the value, so a value may contain "="
        // itself.
        for (const QString& pair : expected.split(';')) {
            const QString key = pair.section('=', 0, 0);
            const auto value = json::parse(pair.section('=', 1).toStdString());
            // Catches a mistyped table entry before it is dereferenced.
            QVERIFY(value);
            // Both sides are compared as JSON text. That keeps the number 0 apart from the string
            // "0" and null apart from "", and shows both values readably on failure. Inside the
            // address and contact rows the order of the keys counts as well.
            QCOMPARE(json::serialize(record.at(key.toStdString())), json::serialize(*value));
        }
        // Hidden Business fields are not checked: only the required visible ones fail.
        form->validate();
        QVERIFY(form->organizationNameField->errorText().isEmpty());
        QCOMPARE(form->nameField->errorText(), QStringLiteral("Please enter a name"));
    }

    // Before the default language and the account number have answered: Create is refused with the
    // language message, and the account number goes as null.
    void createBeforeTheLookups()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // These two requests stay unanswered for the whole test, so the early state lasts and does
        // not depend on how fast the server is.
        world.server().setOverride("api/getDefaultLanguage", {.never = true});
        world.server().setOverride("api/getFinalAccountId", {.never = true});
        auto root = testsupport::makeRoot(QSize(900, 900));
        auto* screen = new CustomerCreateScreen;
        root->setHome(screen);
        // There is no condition to wait for, as the point is that two answers do not arrive. A
        // fixed pause gives the other lookups time to come in.
        testsupport::settle(200);
        QCOMPARE(screen->customerRecord().at("account_id"), boost::json::value(nullptr));
        // Fills the form's text fields so that empty ones are not what makes validate() return
        // false; the missing language is then the reason under test.
        for (auto* field : {screen->form()->nameField, screen->form()->emailField, screen->form()->phoneField, screen->form()->unitField,
                            screen->form()->addressField, screen->form()->cityField, screen->form()->postalField})
            field->setText("x");
        QVERIFY(!screen->form()->validate());
        QCOMPARE(screen->form()->languageError()->text(), QStringLiteral("Please select a language"));
        // Goes past the button and calls the action itself, waiting until it has finished. The
        // request count after it therefore shows that nothing was sent, not merely that nothing
        // was sent yet.
        QCoro::waitFor(screen->create());
        QCOMPARE(world.server().requestsTo("api/create").size(), 0);
    }

    // A refused burst of language reads on the new-customer form shows the rate-limit notice.
    void languagesShowTheRateLimit()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getAllLanguages", {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        auto root = testsupport::makeRoot(QSize(900, 900));
        QStringList bars;
        // Connected before the screen exists, so a notice raised by its very first request is not
        // missed.
        connect(root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        auto* screen = new CustomerCreateScreen;
        root->setHome(screen);
        QTRY_COMPARE(world.server().requestsTo("api/getAllLanguages").size(), 1);
        // Compares the whole list, so the notice must have been shown once and alone. Its wording
        // differs from the server's "Too Many Attempts.", which shows that the reply's own message
        // is not passed through.
        QTRY_COMPARE(bars, QStringList{QStringLiteral("Too many attempts. Please wait one minute before trying again.")});
        QVERIFY(screen->lookups()->languages.empty());
    }

    // The check column has two forms. With the prefix "body:" the form is saved and the pairs are
    // compared with the JSON the server received; without it the pairs are read from the widgets.
    // In both, pairs are separated by ";" and cut at the first "=".
    void editFill_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("check");
        QTest::newRow("is_business 1") << R"({"id":5,"account_id":1,"is_business":1})"
                                       << "business=1";
        QTest::newRow("is_business text") << R"({"id":5,"account_id":1,"is_business":"1"})"
                                          << "business=1";
        // A flag stored as the text "1" must go back as text, and in the next row the number 0 as
        // a number. An edit that does not touch a flag must not change its JSON type.
        QTest::newRow("text flags survive an edit") << R"({"id":5,"account_id":1,"is_business":"1","activate":"1","remote_access":"1"})"
                                                    << R"(body:activate="1";is_business="1";remote_access="1")";
        QTest::newRow("activate 0 saved unchanged") << R"({"id":5,"account_id":1,"is_business":1,"activate":0})"
                                                    << R"(body:activate=0;is_business=1)";
        QTest::newRow("end date round trip") << R"({"id":5,"account_id":1,"billing_end_date":"2025-01-31"})"
                                             << R"(body:billing_end_date="2025-01-31")";
        // The list ends in a comma because the seventh choice is the empty string, and that choice
        // is the one selected when the record has no salutation.
        QTest::newRow("no salutation") << R"({"id":5,"account_id":1})"
                                       << "salutations=dr,mr,ms,llb,prof,s,;selected=";
        // A stored salutation outside the six fixed ones takes the seventh place, where the empty
        // choice stands in the row above. The value is thus shown and selected instead of being
        // lost.
        QTest::newRow("mrs") << R"({"id":5,"account_id":1,"salutation":"mrs"})"
                             << "salutations=dr,mr,ms,llb,prof,s,mrs;selected=mrs";
        QTest::newRow("weekly") << R"({"id":5,"account_id":1,"activate":1,"billing_frequency":"weekly"})"
                                << "billing=weekly;billingItems=4";
        // A missing account number leaves that field empty but must not stop the fill: the name
        // and the business flag still arrive. The test also expects a logged error for this row.
        QTest::newRow("no account_id") << R"({"id":5,"name":"Dana","is_business":1})"
                                       << "account=;name=Dana;business=1";
        // The 5 is no address and gives no row, while the object after it does, so one address is
        // expected from two elements. The contacts must still be filled after the bad element.
        QTest::newRow("bad address element")
            << R"({"id":5,"account_id":1,"other_addresses":[5,{"city":"Ottawa"}],"other_contacts":[{"name":"Alex"}]})"
            << "addresses=1;contacts=1";
    }
    // Opens the edit form on the row's record and, for a "body:" row, saves it before the pairs
    // are compared. The debug output is caught from before the screen is built, since the fill may
    // log while the screen is being made.
    void editFill()
    {
        QFETCH(QString, record);
        QFETCH(QString, check);
        testsupport::World world;
        QVERIFY(world.ready());
        DebugLines debug;
        const bool body = check.startsWith("body:");
        // A saved row goes over a stored customer, so that the save passes its checks.
        object shown = objectOf(record.toStdString());
        if (body) {
            // Works on a copy of the stored customer. The row's fields replace those of the same
            // name, id included, and the stored ones fill in whatever the row leaves out.
            object stored = *world.server().store().find("Customer", "4");
            for (const auto& [key, value] : shown)
                stored[key] = value;
            shown = stored;
        }
        auto root = testsupport::makeRoot(QSize(900, 900));
        auto* screen = new CustomerEditScreen(shown);
        root->setHome(screen);
        QTRY_VERIFY(!screen->lookups()->countries.empty() && !screen->lookups()->languages.empty());
        // Filled lookups do not prove that the form has already used them, so the event loop gets
        // a little more time before the widgets are read.
        testsupport::settle(50);
        CustomerForm* form = screen->form();
        object sent;
        if (body) {
            QCoro::waitFor(screen->save());
            QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 1);
            // The reply to the save does not matter here; the body is taken from what the server
            // received, after exactly one edit request has been seen.
            sent = world.server().requestsTo("api/edit").last().json()->as_object();
        }
        // The 5 is the length of "body:", which is cut off before the pairs are split.
        for (const QString& pair : check.mid(body ? 5 : 0).split(';')) {
            const QString key = pair.section('=', 0, 0);
            const QString want = pair.section('=', 1);
            if (body)
                QCOMPARE(QString::fromStdString(json::serialize(sent.at(key.toStdString()))), want);
            else if (key == "business")
                QCOMPARE(form->isBusiness(), want == "1");
            else if (key == "salutations")
                QCOMPARE(form->salutationChoices().join(','), want);
            else if (key == "selected")
                QCOMPARE(form->salutationBox->shownValue().value_or("<none>"), want);
            else if (key == "billing")
                QCOMPARE(form->billingBox->shownValue().value_or("<none>"), want);
            else if (key == "billingItems")
                QCOMPARE(form->billingBox->comboBox()->count(), want.toInt());
            else if (key == "account")
                QCOMPARE(form->accountIdField->text(), want);
            else if (key == "name")
                QCOMPARE(form->nameField->text(), want);
            else if (key == "addresses")
                QTRY_COMPARE(form->otherAddressRows().size(), want.toInt());
            else if (key == "contacts")
                QTRY_COMPARE(form->contactRows().size(), want.toInt());
        }
        // These two texts pick out the rows whose record is damaged: the one without account_id
        // and the one with a number among its addresses. A new row whose check contains either
        // text must log the error too.
        if (check.contains("account=") || check.contains("addresses="))
            QVERIFY(debug.lines.join('\n').contains("Error preparing fields: "));
    }

    // Active billing with an empty frequency is refused with a message under the field. Once
    // billing is switched off the empty value no longer blocks the form, and the record carries
    // "ondemand" in its place.
    void emptyBillingTypeFails()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(900, 900));
        auto* screen = new CustomerEditScreen(objectOf(R"({"id":5,"account_id":1,"activate":1,"billing_frequency":"","language":"en"})"));
        root->setHome(screen);
        QVERIFY(!screen->form()->validate());
        QCOMPARE(screen->form()->billingError()->text(), QStringLiteral("Please select a Billing type"));
        screen->form()->setBillingActive(false);
        QCOMPARE(screen->recordBody().at("billing_frequency"), boost::json::value("ondemand"));
    }

    // Rows of the edit form: an edited contact name is sent; "prof" in a row leaves the customer's
    // salutation; removing the first of two addresses sends the second.
    void editRows()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(900, 900));
        auto* screen = new CustomerEditScreen(objectOf(R"({"id":5,"account_id":1,"salutation":"mr",
            "other_addresses":[{"city":"Ottawa","country":"CA","prov":"ON"},{"city":"Cairo","country":"EG","prov":"C"}],
            "other_contacts":[{"name":"Alex","salutation":"mr"}]})"));
        root->setHome(screen);
        // The rows are added after the screen is shown, so both lists are waited for before an
        // element is taken from them.
        QTRY_COMPARE(screen->form()->otherAddressRows().size(), 2);
        QTRY_COMPARE(screen->form()->contactRows().size(), 1);
        auto* contact = screen->form()->contactRows()[0];
        contact->nameController()->setText("Alexandra");
        // Index 4 is "prof", counting from 0 in dr, mr, ms, llb, prof. Qt emits activated for a
        // user's choice and not for setCurrentIndex, so the next line emits it by hand to run what
        // a real pick would run.
        contact->salutationDropdown()->comboBox()->setCurrentIndex(4);
        emit contact->salutationDropdown()->comboBox()->activated(4);
        // A row added to a shown form is shown and laid out a turn later: until then its button has no
        // height, and a click at its middle misses it.
        QPushButton* remove = screen->form()->otherAddressRows()[0]->removeButton();
        QTRY_VERIFY(remove->isVisible() && !remove->rect().isEmpty());
        QTest::mouseClick(remove, Qt::LeftButton);
        // Read straight after the click, with no wait: the removed address must be out of the
        // record as soon as the button's handler returns.
        const object body = screen->recordBody();
        // The contact was stored with a name and a salutation alone. The body holds all four keys,
        // with empty strings for the email and phone that were missing.
        QCOMPARE(json::serialize(body.at("other_contacts")),
                 std::string(R"([{"salutation":"prof","name":"Alexandra","email":"","phone":""}])"));
        QCOMPARE(body.at("salutation"), boost::json::value("mr"));
        const auto& addresses = body.at("other_addresses").as_array();
        QCOMPARE(addresses.size(), std::size_t(1));
        // The city and the province together show that the second row survived whole. Had the rows
        // been mixed up on removal, Ottawa or the province "ON" would turn up here.
        QCOMPARE(addresses[0].at("city"), boost::json::value("Cairo"));
        QCOMPARE(addresses[0].at("prov"), boost::json::value("C"));
    }

    // Every row removed, or another country picked: the body holds none of the removed rows, and the
    // stored province (a number the form cannot show) goes back only while no country was picked.
    void editRowsRemovedAndProvince_data()
    {
        QTest::addColumn<bool>("removeRows");
        QTest::addColumn<QString>("country"); // picked; empty: none
        QTest::addColumn<QString>("sent");    // other_addresses|other_contacts|prov|country
        // "Depot" is no address object, so it gets no row in the form, yet it must go back to the
        // server unchanged. The Ottawa and Alex entries come back with their missing keys filled
        // in.
        const QString rows = R"([{"prov":"ON","city":"Ottawa","country":"CA","unit":"","address":"","postal":""},"Depot"]|)"
                             R"([{"salutation":null,"name":"Alex","email":"","phone":""}])";
        QTest::newRow("unchanged") << false << QString() << rows + R"(|12|"CA")";
        // Removing the one visible address leaves ["Depot"] and not an empty list: the user never
        // saw that entry and so cannot have removed it.
        QTest::newRow("rows removed") << true << QString() << R"(["Depot"]|[]|12|"CA")";
        // The stored province 12 belongs to the old country, so picking "EG" sends null for it and
        // does not carry the number over.
        QTest::newRow("country picked") << false << "EG" << rows + R"(|null|"EG")";
    }
    void editRowsRemovedAndProvince()
    {
        QFETCH(bool, removeRows);
        QFETCH(QString, country);
        QFETCH(QString, sent);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(900, 900));
        auto* screen = new CustomerEditScreen(objectOf(R"({"id":5,"account_id":1,"prov":12,"country":"CA",
            "other_addresses":[{"city":"Ottawa","country":"CA","prov":"ON"},"Depot"],"other_contacts":[{"name":"Alex"}]})"));
        root->setHome(screen);
        CustomerForm* form = screen->form();
        // Two elements are stored but one row is expected, as "Depot" makes none. Once the address
        // row is there, the contact row must be there too, so it is checked without a further
        // wait.
        QTRY_COMPARE(form->otherAddressRows().size(), 1);
        QCOMPARE(form->contactRows().size(), 1);
        if (removeRows) {
            // Both buttons are looked up before the first click, because a click changes the lists
            // they are taken from.
            QPushButton* removeAddress = form->otherAddressRows()[0]->removeButton();
            QPushButton* removeContact = form->contactRows()[0]->removeButton();
            QTRY_VERIFY(removeAddress->isVisible() && !removeAddress->rect().isEmpty());
            QTest::mouseClick(removeAddress, Qt::LeftButton);
            QTest::mouseClick(removeContact, Qt::LeftButton);
            QTRY_VERIFY(form->otherAddressRows().isEmpty() && form->contactRows().isEmpty());
        }
        if (!country.isEmpty()) {
            QComboBox* countries = form->countryBox->comboBox();
            // findData returns -1 until the country is in the list, so the pick waits for it. As
            // with the salutation above, activated has to be emitted by hand.
            QTRY_VERIFY(countries->findData(country) >= 0);
            const int at = countries->findData(country);
            countries->setCurrentIndex(at);
            emit countries->activated(at);
        }
        const object body = screen->recordBody();
        QStringList got;
        // The order of these keys must match the order of the parts in the table's sent column,
        // since the joined text is compared in one piece.
        for (const char* key : {"other_addresses", "other_contacts", "prov", "country"})
            got << QString::fromStdString(json::serialize(body.at(key)));
        QCOMPARE(got.join('|'), sent);
    }

    // Checks how the end date follows the start date. An end on or after the new start is kept; an
    // earlier one moves to the day after the start. Toronto's clocks go forward on 2026-03-08, a
    // day of 23 hours, so a step counted in hours instead of days could land on the wrong date.
    void dates()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Set before the clock, because the QDateTime on the next line is built in local time.
        const testsupport::ScopedZone zone("America/Toronto");
        Clock::setNow(QDateTime(QDate(2026, 3, 7), QTime(12, 0)));
        auto root = testsupport::makeRoot(QSize(900, 900));
        auto* screen = new CustomerCreateScreen;
        root->setHome(screen);
        Clock::setNow(std::nullopt);
        CustomerForm* form = screen->form();
        // The form opened on 7 March, so the end starts out as 8 March.
        QCOMPARE(form->endDateField->text(), QStringLiteral("2026-03-08"));
        // The day before the change to summer time, then across it.
        form->pickStartDate(QDate(2026, 3, 8));
        QCOMPARE(form->endDateField->text(), QStringLiteral("2026-03-08"));
        // The end was 8 March, now before the start, so it becomes 9 + 1 = 10 March.
        form->pickStartDate(QDate(2026, 3, 9));
        QCOMPARE(form->endDateField->text(), QStringLiteral("2026-03-10"));
        // An end of 1 April is later than the new start of 20 March, so the user's own choice
        // stays.
        form->pickEndDate(QDate(2026, 4, 1));
        form->pickStartDate(QDate(2026, 3, 20));
        QCOMPARE(form->endDateField->text(), QStringLiteral("2026-04-01"));
        QCOMPARE(CustomerForm::firstPickable(), QDate(2000, 1, 1));
        QCOMPARE(CustomerForm::lastPickable(), QDate(2101, 1, 1));

        auto* edit = new CustomerEditScreen(
            objectOf(R"({"id":5,"account_id":1,"billing_start_date":"2025-01-01","billing_end_date":"2025-01-31"})"));
        root->setHome(edit);
        // The same rule on stored dates: the picked end, 3 March 2025, goes into the record. A
        // start of 5 March then lies after it and pushes it to 6 March.
        edit->form()->pickEndDate(QDate(2025, 3, 3));
        QCOMPARE(edit->recordBody().at("billing_end_date"), boost::json::value("2025-03-03"));
        edit->form()->pickStartDate(QDate(2025, 3, 5));
        QCOMPARE(edit->recordBody().at("billing_end_date"), boost::json::value("2025-03-06"));
    }

    // Each date field opens the shared picker from the keyboard, on the date the form holds (today when
    // none), over its range; a pick fills the field, a dismissed picker changes nothing.
    void datePickers_data()
    {
        // The first column names the form to build, and first is the earliest day its picker
        // offers. An end picker begins at the start date the form holds; with no such date, and
        // for start pickers, the range begins on 2000-01-01.
        QTest::addColumn<QString>("form"); // create, edit, line
        QTest::addColumn<bool>("end");
        QTest::addColumn<bool>("pickFirst"); // an earlier pick in the same form: 2026-05-04 as the start
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QString>("picked"); // the field after picking 2026-06-01
        QTest::newRow("create, start") << "create" << false << false << QDate(2026, 3, 10) << QDate(2000, 1, 1) << "2026-06-01";
        QTest::newRow("create, end") << "create" << true << false << QDate(2026, 3, 11) << QDate(2026, 3, 10) << "2026-06-01";
        // The earlier pick of 4 May lies after the default end of 11 March, so the end moves to 5
        // May. The picker must open there, with 4 May as its earliest day.
        QTest::newRow("create, end after a start") << "create" << true << true << QDate(2026, 5, 5) << QDate(2026, 5, 4) << "2026-06-01";
        QTest::newRow("edit, start, nothing picked") << "edit" << false << false << QDate(2026, 3, 10) << QDate(2000, 1, 1) << "2026-06-01";
        QTest::newRow("edit, start picked before") << "edit" << false << true << QDate(2026, 5, 4) << QDate(2000, 1, 1) << "2026-06-01";
        // The record has dates from January 2025, but stored dates do not count as picked: the
        // picker opens on today, 10 March 2026, and is not limited by the stored start.
        QTest::newRow("edit, end, nothing picked") << "edit" << true << false << QDate(2026, 3, 10) << QDate(2000, 1, 1) << "2026-06-01";
        QTest::newRow("service line, start") << "line" << false << false << QDate(2026, 3, 10) << QDate(2000, 1, 1) << "2026-06-01";
        QTest::newRow("service line, end") << "line" << true << false << QDate(2026, 3, 11) << QDate(2026, 3, 10) << "2026-06-01";
        QTest::newRow("service line, end after a start")
            << "line" << true << true << QDate(2026, 5, 5) << QDate(2026, 5, 4) << "2026-06-01";
    }
    // Opens the same picker twice from the keyboard. The first time it is dismissed and the field
    // must keep its text; the second time a date is picked and must appear in the field.
    void datePickers()
    {
        QFETCH(QString, form);
        QFETCH(bool, end);
        QFETCH(bool, pickFirst);
        QFETCH(QDate, shown);
        QFETCH(QDate, first);
        QFETCH(QString, picked);
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        // A failed check returns from the test at once, so the clock is released by a guard and
        // not by a last line that might never be reached. It stays fixed throughout because the
        // picker reads today's date when it opens.
        const auto clockBack = qScopeGuard([] { Clock::setNow(std::nullopt); });
        auto root = testsupport::makeRoot(QSize(900, 900));
        CustomTextFormField* startField = nullptr;
        CustomTextFormField* endField = nullptr;
        // The service line and the customer form are different classes with their own
        // pickStartDate. Wrapping the call lets the rest of the test treat the forms alike.
        std::function<void(const QDate&)> pickStart;
        if (form == "line") {
            auto* fields = new customers::ServiceLineFields(true);
            root->setHome(fields);
            startField = fields->startDateField;
            endField = fields->endDateField;
            pickStart = [fields](const QDate& day) { fields->pickStartDate(day); };
        } else {
            CustomerForm* customerForm = nullptr;
            if (form == "create") {
                auto* screen = new CustomerCreateScreen;
                root->setHome(screen);
                customerForm = screen->form();
            } else {
                auto* screen = new CustomerEditScreen(
                    objectOf(R"({"id":5,"account_id":1,"billing_start_date":"2025-01-01","billing_end_date":"2025-01-31"})"));
                root->setHome(screen);
                customerForm = screen->form();
            }
            customerForm->setBillingActive(true);
            startField = customerForm->startDateField;
            endField = customerForm->endDateField;
            pickStart = [customerForm](const QDate& day) { customerForm->pickStartDate(day); };
        }
        if (pickFirst)
            pickStart(QDate(2026, 5, 4));
        QLineEdit* field = (end ? endField : startField)->controller();
        // Kept for the check after the dismissal. It is read after the earlier pick, which may
        // itself have changed the field.
        const QString before = field->text();
        QTRY_VERIFY(field->isVisible());
        // Focus and the space bar stand in for a keyboard user. The result is null when no popup
        // appears in time or it holds no calendar; the popup may be the calendar itself or a
        // widget around it.
        const auto open = [&]() -> QCalendarWidget* {
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_Space);
            if (!QTest::qWaitFor([&] { return root->navigator()->topPopup() != nullptr; }))
                return nullptr;
            QWidget* popup = root->navigator()->topPopup();
            auto* calendar = qobject_cast<QCalendarWidget*>(popup);
            return calendar ? calendar : popup->findChild<QCalendarWidget*>();
        };
        QCalendarWidget* calendar = open();
        QVERIFY(calendar);
        QCOMPARE(calendar->objectName(), end ? QStringLiteral("endDatePicker") : QStringLiteral("startDatePicker"));
        QVERIFY(!calendar->accessibleName().isEmpty());
        QCOMPARE(calendar->selectedDate(), shown);
        QCOMPARE(calendar->minimumDate(), first);
        QCOMPARE(calendar->maximumDate(), CustomerForm::lastPickable());
        // Closed without a value, which counts as a dismissal.
        QVERIFY(ui::closePopup(calendar));
        // The popup must be gone before the second opening; otherwise open() would find the old
        // one and return it at once.
        QTRY_VERIFY(!root->navigator()->topPopup());
        QCOMPARE(field->text(), before);

        calendar = open();
        QVERIFY(calendar);
        // Closing with a date stands for the user's pick, so the check does not depend on where a
        // day is drawn in the calendar. The pointer is the one from the second opening.
        QVERIFY(ui::closePopup(calendar, QDate(2026, 6, 1)));
        QTRY_COMPARE(field->text(), picked);
        QVERIFY(!root->navigator()->topPopup());
    }

    // The loop adds the same six failures for both forms, twelve rows in all. The message is the
    // beginning of the expected notice, so a row that ends after the prefix leaves the rest of the
    // text open.
    void failures_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("mode"); // 0 status, 1 silent, 2 closed, 3 a 503 page
        QTest::addColumn<QString>("message");
        for (bool edit : {false, true}) {
            const char* form = edit ? "edit " : "create ";
            const QString failed = edit ? "Failed to update customer: " : "Failed to create Customer: ";
            // The 422 reply carries a message meant for the user, and it must appear after the
            // prefix. The 429 row gets the same body but expects the fixed rate-limit sentence.
            QTest::addRow("%s422", form) << edit << 422 << 0 << failed + "The given data was invalid.";
            // A proxy's page says nothing the user can read: a plain sentence instead.
            QTest::addRow("%s503 page", form)
                << edit << 503 << 3
                << (edit ? failed + "The server is unavailable right now (error 503). Please try again later."
                         : QString("❌ Failed to create Customer: The server could not be reached. Please try again."));
            QTest::addRow("%s500", form) << edit << 500 << 0 << failed;
            QTest::addRow("%s429", form) << edit << 429 << 0 << "Too many attempts. Please wait one minute before trying again.";
            // The status 0 here and in the next row is not used, because modes 1 and 2 replace the
            // whole reply.
            QTest::addRow("%stime-out", form) << edit << 0 << 1 << (edit ? failed : QString("❌ Failed to create Customer: "));
            QTest::addRow("%sno connection", form) << edit << 0 << 2 << (edit ? failed : QString("❌ Failed to create Customer: "));
        }
    }
    // Saves twice. The first save fails in the row's way and must leave the screen open with its
    // inputs; the second, with the server answering normally, must go through from those same
    // inputs and close the screen.
    void failures()
    {
        QFETCH(bool, edit);
        QFETCH(int, status);
        QFETCH(int, mode);
        QFETCH(QString, message);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(900, 900));
        // Something has to lie under the form, so that a successful save has a screen to go back
        // to.
        root->setHome(new QLabel("list"));
        QStringList bars;
        connect(root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        const QString path = edit ? "api/edit" : "api/create";
        devserver::Override failure{.status = status, .body = R"({"message":"The given data was invalid."})"};
        if (mode == 1)
            failure = {.never = true};
        if (mode == 2)
            failure = {.closeWithoutReply = -1};
        if (mode == 3)
            failure = {.status = 503, .body = "<html><body>503 Service Unavailable</body></html>", .contentType = "text/html"};
        world.server().setOverride(path, failure);
        // Only the save that is never answered waits for the write's time-out.
        std::optional<testsupport::ScopedValue<std::chrono::milliseconds>> writes;
        // 300 ms keeps the unanswered case short. In the other rows 60 s keeps a slow run from
        // timing out first and showing the wrong failure. The optional lets the change end before
        // the test does.
        writes.emplace(CrudApi::writeTimeout, mode == 1 ? 300ms : 60s);

        const object stored = *world.server().store().find("Customer", "34");
        // A QPointer turns null when its widget is deleted, which is how the test later sees that
        // the screen has closed.
        QPointer<QWidget> screen = edit ? static_cast<QWidget*>(new CustomerEditScreen(stored)) : new CustomerCreateScreen;
        detach(root->navigator()->push(screen));
        CustomerForm* form = screen->findChild<CustomerForm*>();
        auto* lookups = screen->findChild<CustomerLookups*>();
        // The save checks the form first, so the lookups must be in; otherwise a missing language
        // could stop it before the failing request is sent.
        QTRY_VERIFY(!lookups->languages.empty() && !lookups->countries.empty());
        testsupport::settle(50);
        // Changes every one of these fields, adding "!" where there is text already, so that the
        // failed save has real input to lose.
        for (auto* field :
             {form->nameField, form->emailField, form->phoneField, form->unitField, form->addressField, form->cityField, form->postalField})
            field->setText(field->text().isEmpty() ? QStringLiteral("typed") : field->text() + "!");
        // The name is set last and to a fixed text: it is compared after the failure and used to
        // find the record after the success.
        form->nameField->setText("Dana Typed");
        const auto save = [&] {
            if (edit)
                QCoro::waitFor(static_cast<CustomerEditScreen*>(screen.data())->save());
            else
                QCoro::waitFor(static_cast<CustomerCreateScreen*>(screen.data())->create());
        };
        save();
        QVERIFY(screen);
        QCOMPARE(form->nameField->text(), QStringLiteral("Dana Typed"));
        QTRY_VERIFY2(!bars.isEmpty() && bars.last().startsWith(message), qPrintable(bars.join(" | ")));
        // Neither the markup of a proxy's page nor an empty JSON body may end up in front of the
        // user.
        QVERIFY2(!bars.last().contains(u'<') && !bars.last().contains("{}"), qPrintable(bars.last()));
        QCOMPARE(root->navigator()->topScreen(), screen.data());

        world.server().clearOverrides();
        // Ends the changed time-out before the second save, which should not run against the 300
        // ms limit.
        writes.reset();
        save();
        QTRY_VERIFY(!screen);
        if (edit) {
            QCOMPARE(world.server().store().find("Customer", "34")->at("name"), boost::json::value("Dana Typed"));
        } else {
            bool found = false;
            // The new record's id is not known here, so it is looked for by the name typed above.
            for (const auto& record : world.server().store().records("Customer"))
                found = found || record.at("name") == "Dana Typed";
            QVERIFY(found);
        }
    }

    // Lost data: the stored extra addresses and contacts wait for the countries; until they are in the
    // form, Save sends nothing (it would send them empty and delete them). Once in, they go back whole.
    void editWaitsForStoredRows_data()
    {
        QTest::addColumn<int>("countriesStatus");
        // Rows must come back in both cases: a failed countries request may not keep the stored
        // addresses out of the form for good.
        QTest::newRow("countries answer late") << 200;
        QTest::newRow("countries fail late") << 500;
    }
    void editWaitsForStoredRows()
    {
        QFETCH(int, countriesStatus);
        testsupport::World world;
        QVERIFY(world.ready());
        object stored = *world.server().store().find("Customer", "35");
        stored["other_contacts"] = array{
            object{{"salutation", "mr"}, {"name", "Kept Contact"}, {"email", "k@example.com"}, {"phone", "5551234"}}};
        const auto addresses = stored.at("other_addresses").as_array();
        // With no stored address the test would pass without proving anything.
        QVERIFY(!addresses.empty());
        if (countriesStatus == 200) {
            // The delay of 1500 ms is far longer than the 200 ms pause after the push, so the
            // checks of the waiting state run while the countries are still on their way.
            world.server().setOverride("api/getCountries",
                                       {.status = 200, .body = R"({"CA":"Canada","US":"United States"})", .delay = 1500ms});
        } else {
            world.server().setOverride("api/getCountries", {.status = countriesStatus, .body = "{}", .delay = 1500ms});
        }
        auto root = testsupport::makeRoot(QSize(900, 900));
        root->setHome(new QWidget);
        auto* screen = new CustomerEditScreen(stored);
        QPointer<CustomerEditScreen> guard(screen);
        auto pushed = root->navigator()->push(screen);
        Q_UNUSED(pushed);
        testsupport::settle(200);
        QVERIFY(!screen->isReady());
        QVERIFY(!screen->saveButton()->isEnabled());
        // A click on a disabled button does nothing in Qt, so it tests the button alone. The
        // direct call to save() on the next line tests that the method refuses as well.
        screen->saveButton()->click();
        QCoro::waitFor(screen->save());
        // Leaves time for a request that was wrongly sent to reach the server before the requests
        // are counted.
        testsupport::settle(100);
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(screen->isReady(), 5000);
        QVERIFY(screen->saveButton()->isEnabled());
        const object body = screen->recordBody();
        QCOMPARE(body.at("other_addresses").as_array().size(), addresses.size());
        QCOMPARE(body.at("other_contacts").as_array().size(), std::size_t(1));
        QCOMPARE(body.at("other_contacts").as_array()[0].at("name"), boost::json::value("Kept Contact"));
    }

    // The edit form's password starts empty; unchanged it is not sent, a typed one is; none is logged.
    void password()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Started before the screen is made, so anything logged during the fill is searched as
        // well.
        DebugLines debug;
        object stored = *world.server().store().find("Customer", "4");
        auto root = testsupport::makeRoot(QSize(900, 900));
        auto* screen = new CustomerEditScreen(stored);
        root->setHome(screen);
        QTRY_VERIFY(!screen->lookups()->languages.empty());
        QVERIFY(screen->form()->passwordField->text().isEmpty());
        // The key must be missing altogether, not present with an empty value.
        QVERIFY(!screen->recordBody().contains("password"));
        screen->form()->passwordField->setText("New-Secret-99!");
        QCOMPARE(screen->recordBody().at("password"), boost::json::value("New-Secret-99!"));
        // The save is made to fail because an error path is where a request body could find its
        // way into the log.
        world.server().setOverride("api/edit", {.status = 500, .body = R"({"message":"Server Error"})"});
        QCoro::waitFor(screen->update());
        testsupport::World::settle();
        QVERIFY(!debug.lines.join('\n').contains("New-Secret-99!"));
        QVERIFY(!debug.lines.join('\n').contains("Seeded-Secret-32!"));
        // Besides the debug output, the files of the test world are searched for the typed
        // password.
        QVERIFY(world.filesContaining("New-Secret-99!").isEmpty());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    // Opens the optional parts of the create form, so that the business and billing fields, a
    // contact row and an address row are all in the picture. The pictures are named by form and
    // locale, for example customer_create_ar, and the window is taller than in the other tests to
    // fit more of the form.
    void pictures()
    {
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(900, 1400), locale);
        auto* create = new CustomerCreateScreen;
        root->setHome(create);
        QTRY_VERIFY(!create->lookups()->languages.empty() && !create->lookups()->countries.empty());
        create->form()->setBusiness(true);
        create->form()->setBillingActive(true);
        create->form()->addContactPersonWidget();
        create->form()->addAddressWidget();
        // Newly added rows are laid out a turn later; without the pause they could be missing or
        // half placed in the picture.
        testsupport::settle(200);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "customer_create_" + locale, create->form()->accountIdField, create->form()->accountIdField);

        auto* edit = new CustomerEditScreen(*world.server().store().find("Customer", "35"));
        root->setHome(edit);
        // The stored address appears after the screen is shown, so the picture waits for its row.
        QTRY_COMPARE(edit->form()->otherAddressRows().size(), 1);
        testsupport::settle(300);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "customer_edit_" + locale, edit->form()->nameField, edit->form()->nameField);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class.
QUENRIDGE_TEST_MAIN(TestCustomerForms)
#include "tst_customer_forms.moc"
