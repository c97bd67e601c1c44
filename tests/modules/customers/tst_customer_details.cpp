// The customer details screen against the devserver: the Details tab, the five data tabs with their
// reads and failures, the invoice download, the note form, and pictures of every tab.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/crud_api.h"
#include "core/json.h"
#include "modules/customer/customer_detail_parts.h"
#include "modules/customer/customer_details_screen.h"
#include "modules/customer/customer_note_create_screen.h"
#include "modules/customer/customers_module.h"
#include "shared/components/pdf_viewer_screen.h"
#include "shared/screen_parts/invoice_file.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "shared/notes/notes_list.h"

#include "long_replies.h"
#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using boost::json::array;
using boost::json::object;

namespace {

using testsupport::objectOf;

// Returns the record by value, so a test may change fields of its customer without touching the
// server's store. The result of find is dereferenced as it is, so the id must name a customer that
// is in the store.
object seededCustomer(testsupport::World& world, const QString& id)
{
    return *world.server().store().find(QStringLiteral("Customer"), id);
}

// The text of the first label of that name under the widget; "<none>" when there is none.
QString labelText(const QWidget* scope, const QString& name)
{
    const auto* label = scope ? scope->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// Whether a label under the widget, shown or not, reads the text.
bool hasText(const QWidget* scope, const QString& text)
{
    // Compares the whole text, not a part of it, and looks through nested children too. Unlike
    // labelText, it needs a scope that is not null.
    for (const QLabel* label : scope->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

// A ticket created by the user, with its own creation time.
void addTicket(testsupport::World& world, std::int64_t creator, const char* subject)
{
    // The ticket is a reference to the stored record, so the date set after create is what the
    // server hands out. tabsAgainstTheDevserver expects to see it as "2024-03-05".
    object& ticket = world.server().store().create(
        "Ticket", object{{"creator_id", creator}, {"subject", subject}, {"list_status", "open"}, {"list_ticket_types", "Support"}});
    ticket["created_at"] = "2024-03-05T10:00:00Z";
}

testsupport::ShownScreen<CustomerDetailsScreen> showCustomerDetails(const object& customer, QSize size = QSize(1000, 900),
                                                                    const QString& locale = QStringLiteral("en"))
{
    // The builder holds the customer by reference, and many callers pass a temporary, so the
    // screen has to be built before this function returns.
    return testsupport::showScreen([&customer] { return new CustomerDetailsScreen(customer); },
                                   {.size = size, .locale = locale, .wrap = [](QWidget* screen) { return new CubitAppScope(screen); }});
}

// Every read of the screen has ended.
bool loaded(const CustomerDetailsScreen* screen)
{
    // Looks at two flags only, the notes and the summary. A test that depends on tickets, services
    // or invoices adds those lists or their error flags to the same wait.
    return !screen->isNotesLoading && !screen->isSummaryLoading;
}

} // namespace

// Each test makes its own World, so records, overrides and counted requests do not leak from one
// test to the next. Records and overrides that the first reads must meet are set before the screen
// is shown, because showing it starts the reads. Results are then awaited with the QTRY macros.
// Two settings live outside the World and are put back by the tests that change them: the
// temporary folder for invoices and the time-out for writes.
class TestCustomerDetails : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once ahead of the first test function, so the module is registered before
    // any screen is built.
    void initTestCase() { customers::registerModule(); }

    // A row holds the customer as JSON, the object name of a label and the text expected there.
    // Where the expected text starts with "<", the part up to ">" only marks the row as a heading
    // row and is cut off before the comparison.
    void detailsTab_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // An empty organization name is replaced by "Not Business" in the title, and the account
        // id follows in both title rows.
        QTest::newRow("not business") << R"({"organization_name":"","account_id":1042})"
                                      << "customerTitle"
                                      << "Not Business - 1042";
        QTest::newRow("business") << R"({"organization_name":"Acme","account_id":7})"
                                  << "customerTitle"
                                  << "Acme - 7";
        QTest::newRow("org N/A") << R"({})"
                                 << "Organization name"
                                 << "N/A";
        // Four rows cover the language: "en" and "fr" become names, a code without a name is shown
        // as it is, and a missing field reads "N/A".
        QTest::newRow("english") << R"({"language":"en"})"
                                 << "language"
                                 << "English";
        QTest::newRow("french") << R"({"language":"fr"})"
                                << "language"
                                << "French";
        QTest::newRow("other language") << R"({"language":"de"})"
                                        << "language"
                                        << "de";
        QTest::newRow("no language") << R"({})"
                                     << "language"
                                     << "N/A";
        QTest::newRow("monthly")
            << R"({"billing_frequency":"monthly","activate":1,"billing_start_date":"2025-01-01"})"
            << "billingFrequency"
            << "One monthly bill, starting from the registration date and every month on the same day a new bill will be generated";
        // An active record reads as a range, with "N/A" for the missing end, and the runs of
        // spaces are part of the expected text. The inactive record in the next row shows its
        // start date alone.
        QTest::newRow("active period") << R"({"billing_frequency":"monthly","activate":1,"billing_start_date":"2025-01-01"})"
                                       << "billingPeriod"
                                       << "From    2025-01-01   to    N/A";
        QTest::newRow("inactive start only") << R"({"activate":0,"billing_start_date":"2025-02-01"})"
                                             << "billingPeriod"
                                             << "2025-02-01";
        QTest::newRow("no billing") << R"({"billing_frequency":"","activate":""})"
                                    << "heading"
                                    << "<billing>No Billing";
        // The record holds no password, so the asterisks are shown without one being present in
        // the data.
        QTest::newRow("remote access") << R"({"remote_access":1,"username":"dana"})"
                                       << "password"
                                       << "*********************";
        QTest::newRow("remote user") << R"({"remote_access":1,"username":"dana"})"
                                     << "username"
                                     << "dana";
        QTest::newRow("no remote access") << R"({"remote_access":0})"
                                          << "heading"
                                          << "<online>No Online Access";
        // A code that is not known and a missing code differ: "XX" reads "Unknown", while no
        // country leaves the label there with empty text.
        QTest::newRow("unknown country") << R"({"country":"XX"})"
                                         << "Country"
                                         << "Unknown";
        QTest::newRow("no country") << R"({})"
                                    << "Country"
                                    << "";
        QTest::newRow("known country") << R"({"country":"CA","prov":"ON"})"
                                       << "Country"
                                       << "Canada";
        // The name belongs to a province of the given country, so the record needs both codes:
        // "ON" under "CA" gives "Ontario".
        QTest::newRow("known province") << R"({"country":"CA","prov":"ON"})"
                                        << "prov"
                                        << "Ontario";
        QTest::newRow("no more contacts") << R"({})"
                                          << "noMore"
                                          << "No More";
    }
    void detailsTab()
    {
        QFETCH(QString, record);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        testsupport::World world;
        QVERIFY(world.ready());
        auto view = showCustomerDetails(objectOf(record.toStdString()));
        QWidget* details = view.screen->tabPage(CustomerDetailsScreen::DetailsTab);
        QTRY_VERIFY(loaded(view.screen));
        // Several labels share the name "heading", so asking for the first one would not do. For
        // "<billing>No Billing" the ">" is at index 8, and the text from index 9 on is "No
        // Billing".
        if (shown.startsWith('<')) {
            // A heading among the others.
            const QString heading = shown.mid(shown.indexOf('>') + 1);
            QStringList headings;
            for (auto* h : details->findChildren<QLabel*>("heading"))
                headings << h->text();
            // Checks that the heading is among those found, wherever it stands, and lists them all
            // when it is not.
            QVERIFY2(headings.contains(heading), qPrintable(headings.join(", ")));
        } else {
            // Polls because loaded() says nothing about the address lookups, whose names can
            // arrive later. After that the title's accessible name must equal its text, while an
            // address field puts its name in front, as in "Country: Canada".
            QTRY_COMPARE(labelText(details, label), shown);
            // The boxed values are read out as the window shows them, the looked-up names too.
            if (label == QLatin1String("customerTitle") || label == QLatin1String("Country") || label == QLatin1String("prov"))
                QCOMPARE(details->findChild<QLabel*>(label)->accessibleName(),
                         label == QLatin1String("customerTitle") ? shown : label + QStringLiteral(": ") + shown);
        }
    }

    // A refused burst of province reads in a read-only address block shows the rate-limit notice; the
    // province reads as its code.
    void addressBlockShowsTheRateLimit()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Set before the widget exists, so that its first province read already meets the 429.
        world.server().setOverride("api/getProvinces", {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        auto shown = testsupport::showScreen([] { return new details::AddressWidget(objectOf(R"({"country":"CA","prov":"ON"})")); });
        // The whole list is compared, so the notice must have come up once and no other bar with
        // it.
        QTRY_COMPARE(shown.bars(), QStringList{QStringLiteral("Too many attempts. Please wait one minute before trying again.")});
        QCOMPARE(labelText(shown.screen, "Province"), QStringLiteral("ON"));
    }

    void checksBadgesAndActions()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Two screens on one World: the first record has a phone and the number 1 for is_business,
        // the second has no phone and the text "1".
        auto one = showCustomerDetails(objectOf(R"({"is_business":1,"activate":1,"billing_frequency":"manually","phone":"4165550110"})"));
        auto text = showCustomerDetails(objectOf(R"({"is_business":"1"})"));
        QVERIFY(one.screen->findChild<QCheckBox*>("isBusiness")->isChecked());
        QVERIFY(text.screen->findChild<QCheckBox*>("isBusiness")->isChecked()); // a stored text "1" is set too
        QVERIFY(one.screen->findChild<QCheckBox*>("activate")->isChecked());
        // Without a phone no SMS action; the admin holds 32010, so a phone gets one.
        QVERIFY(!text.screen->tabPage(0)->findChild<SendSmsUsingNumberWidget*>());
        auto* sms = one.screen->tabPage(0)->findChild<SendSmsUsingNumberWidget*>();
        QVERIFY(sms);
        QCOMPARE(sms->number(), QStringLiteral("4165550110"));
        // isHidden() asks whether the button itself was hidden, so the answer does not depend on
        // the window or a parent being visible.
        QVERIFY(!sms->button()->isHidden());

        // A count of zero adds nothing, so the null base icon comes back null. A count of 12 has
        // to draw a badge even though the base icon is null.
        const QIcon plain = CustomerDetailsScreen::_buildBadgeIcon(0, QIcon());
        QVERIFY(plain.isNull());
        const QIcon twelve = CustomerDetailsScreen::_buildBadgeIcon(12, QIcon());
        QVERIFY(!twelve.isNull());
    }

    void keysAndTotals()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto view = showCustomerDetails(objectOf(R"({"id":57,"user_id":9})"));
        // The keys name the model, the field filtered on and its value. Notes, services and
        // invoices go by the customer's id, here 57, but tickets go by the id of the customer's
        // user, here 9, because a ticket records who created it.
        QCOMPARE(view.screen->childKey(CustomerDetailsScreen::NotesTab), QStringLiteral("CustomerNoteModelIdCustomer_id57P1"));
        QCOMPARE(view.screen->childKey(CustomerDetailsScreen::ServicesTab), QStringLiteral("CustomerServiceModelIdCustomer_id57P1"));
        QCOMPARE(view.screen->childKey(CustomerDetailsScreen::InvoicesTab), QStringLiteral("CustomerInvoiceModelIdCustomer_id57P1"));
        QCOMPARE(view.screen->childKey(CustomerDetailsScreen::TicketsTab), QStringLiteral("TicketModelIdCreator_id9P1"));
        // Amounts are in cents and may be stored as text: 12345 gives "$123.45" and "250" gives
        // "$2.5". Trailing zeros are dropped down to one decimal, so zero reads "$0.0", and a null
        // pointer counts as zero.
        const boost::json::value cents = 12345, zero = 0, text = "250";
        QCOMPARE(CustomerDetailsScreen::invoiceTotal(&cents), QStringLiteral("$123.45"));
        QCOMPARE(CustomerDetailsScreen::invoiceTotal(&zero), QStringLiteral("$0.0"));
        QCOMPARE(CustomerDetailsScreen::invoiceTotal(&text), QStringLiteral("$2.5"));
        QCOMPARE(CustomerDetailsScreen::invoiceTotal(nullptr), QStringLiteral("$0.0"));
    }

    // The change log cannot serve the tickets tab: the full fetch still asks for the user's tickets only.
    void ticketsTabFromFullFetch()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        object customer = seededCustomer(world, "35");
        // Customer 35 belongs to user 135, so the first ticket is theirs and the second, by user
        // 999, must stay out of the tab.
        addTicket(world, 135, "Printer jam");
        addTicket(world, 999, "Someone else's");
        auto view = showCustomerDetails(customer);
        auto* s = view.screen.data();
        QTRY_VERIFY(loaded(s) && !s->tickets.empty());
        QCOMPARE(s->tickets.size(), std::size_t(1));
        // The count alone would also hold if the wrong ticket had been kept, so the creator is
        // checked too.
        QCOMPARE(json::textOf(s->tickets.at(0).at("creator_id")), QStringLiteral("135"));
    }

    // The first notes read answers last (the refresh answered first): its notes never replace the
    // newer ones.
    void olderNotesReadAnsweringLastIsDropped()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // With these three failing, the notes are read through api/fetchData, whose reply the test
        // can hold back.
        for (const char* path : {"api/isModulesUpdated", "api/getModulesData", "api/getDataForChangedModels"})
            world.server().setOverride(path, {.status = 500});
        // The delay of 400 ms keeps the first answer back until the second read is done. The old
        // reply has one note and the new one has two, so the size of the list tells which was
        // applied.
        world.server().setOverride(
            "api/fetchData",
            {.body = R"({"data":{"data":[{"id":1,"customer_id":35,"notes":"old"}]}})", .delay = std::chrono::milliseconds(400)});
        object customer = seededCustomer(world, "35");
        // Made before the screen, so that it watches from the first request on.
        const testsupport::RepliesSeen replies(world.server());
        auto view = showCustomerDetails(customer);
        auto* s = view.screen.data();
        // Other models are read from the same path, so the request body is searched for the notes
        // model.
        const auto notesAsked = [&world] {
            for (const auto& request : world.server().requestsTo("api/fetchData"))
                if (request.body.contains("CustomerNote"))
                    return true;
            return false;
        };
        // The first read must have reached the server before the override is swapped. Otherwise it
        // could be given the reply with two notes, and the test would pass without an old answer
        // ever arriving.
        QTRY_VERIFY(notesAsked());
        world.server().setOverride(
            "api/fetchData",
            {.body = R"({"data":{"data":[{"id":1,"customer_id":35,"notes":"old"},{"id":2,"customer_id":35,"notes":"new"}]}})"});
        // Runs the event loop until the second read has ended. The size check that follows shows
        // that the newer notes were applied before the old ones came in.
        QCoro::waitFor(s->fetchNotes());
        QCOMPARE(s->notes.size(), std::size_t(2));
        // Waits for the slow answer as well. Without this the last check could run before that
        // answer arrived and would prove nothing.
        QVERIFY(replies.allAnswered("api/fetchData", 2));
        QCOMPARE(s->notes.size(), std::size_t(2));
    }

    // The seeded customer 35: notes, services with their titles, invoices, tickets by its user, the summary.
    void tabsAgainstTheDevserver()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        object customer = seededCustomer(world, "35");
        addTicket(world, 135, "Printer jam");
        addTicket(world, 999, "Someone else's");
        auto view = showCustomerDetails(customer);
        auto* s = view.screen.data();
        // Services, their titles, invoices and tickets are filled by separate reads, so each has
        // its own condition here. The checks below read labels that need all of them.
        QTRY_VERIFY(loaded(s) && s->serviceNames.size() == 3 && !s->tickets.empty() && !s->invoices.empty() && !s->services.empty());
        QCOMPARE(s->notes.size(), std::size_t(3));
        QVERIFY(!s->notesError && !s->servicesError && !s->invoicesError && !s->ticketsError);
        QCOMPARE(s->tickets.size(), std::size_t(1));
        // The badge counts are part of the tabs' names.
        QTabBar* bar = s->tabs()->tabBar();
        // The accessible name is the tab's own text, a comma and the count. The Details tab has no
        // count, so its accessible name stays empty.
        QCOMPARE(bar->accessibleTabName(CustomerDetailsScreen::NotesTab), s->tabs()->tabText(CustomerDetailsScreen::NotesTab) + ", 3");
        QCOMPARE(bar->accessibleTabName(CustomerDetailsScreen::TicketsTab), s->tabs()->tabText(CustomerDetailsScreen::TicketsTab) + ", 1");
        QCOMPARE(bar->accessibleTabName(CustomerDetailsScreen::DetailsTab), QString());

        QWidget* tickets = s->tabPage(CustomerDetailsScreen::TicketsTab);
        QCOMPARE(labelText(tickets, "Status"), QStringLiteral("OPEN"));
        QCOMPARE(labelText(tickets, "ticketDate"), QStringLiteral("2024-03-05"));
        QWidget* services = s->tabPage(CustomerDetailsScreen::ServicesTab);
        // Collects the texts of all labels of one name and sorts them, so the checks do not depend
        // on the order in which the services are laid out.
        const auto texts = [services](const QString& name) {
            QStringList out;
            for (const QLabel* label : services->findChildren<QLabel*>(name))
                out << label->text();
            out.sort();
            return out;
        };
        QCOMPARE(texts("Title"), (QStringList{"Help desk hours", "Managed backup"}));
        QCOMPARE(texts("Price Per Item"), (QStringList{"$25", "$49.5"}));
        QCOMPARE(texts("servicePeriod"), (QStringList{"From 2026-01-01 To 2026-12-31", "From 2026-03-01 To N/A"}));
        QWidget* invoices = s->tabPage(CustomerDetailsScreen::InvoicesTab);
        QStringList totals;
        for (const QLabel* label : invoices->findChildren<QLabel*>("Total"))
            totals << label->text();
        totals.sort();
        QCOMPARE(totals, (QStringList{"$0.0", "$123.45"}));
        QStringList buttons;
        // Joins the button's state and its text in one string, so the test fails if an invoice
        // without a template gets an enabled button or the wrong wording.
        for (const QPushButton* button : invoices->findChildren<QPushButton*>("viewInvoice"))
            buttons << (button->isEnabled() ? "enabled " : "disabled ") + button->text();
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"disabled Please, you should choose invoice template!", "enabled View"}));
        QWidget* accounting = s->tabPage(CustomerDetailsScreen::AccountingTab);
        QCOMPARE(labelText(accounting, "Total Amount Due"), QStringLiteral("$123.45"));
        QWidget* notes = s->tabPage(CustomerDetailsScreen::NotesTab);
        auto* noteList = notes->findChild<notes::NotesView*>();
        QVERIFY(noteList);
        // The view must show as many rows as the screen holds notes, so none is lost between the
        // list and its model.
        QCOMPARE(noteList->model()->rowCount(), 3);
        // newest first, as the server pages them
        QCOMPARE(noteList->model()->index(0, 0).data(notes::NotesModel::DateRole).toString(), QStringLiteral("2026-11-21"));
        // The summary was asked for with a form body.
        const auto summary = world.server().requestsTo("api/getTotalDueInvoices");
        QCOMPARE(summary.size(), 1);
        QCOMPARE(summary[0].form().queryItemValue("customer_id"), QStringLiteral("35"));
        // A picture from elsewhere is never fetched.
        testsupport::settle(200);
        for (const auto& request : world.server().requests())
            QVERIFY(!request.path.contains("tracker"));
    }

    // Only 200 counts: a failed read sets its flag and shows the notice (in Accounting for invoices);
    // an empty summary shows "No Invoices"; a customer without a user reads no tickets.
    void failuresAndEmptyLists()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // All these ways of reading data fail, so the screen has no other path left to fill its
        // tabs from.
        for (const char* path :
             {"api/fetchData", "api/getDataForChangedModels", "api/checkUpdatesSince", "api/isModulesUpdated", "api/getModulesData"})
            world.server().setOverride(path, {.status = 500, .body = "{}"});
        // An empty data object counts as a summary that was read, unlike the replies in
        // unreadSummaryShowsNoAmount.
        world.server().setOverride("api/getTotalDueInvoices", {.status = 200, .body = R"({"data":{}})"});
        auto view = showCustomerDetails(objectOf(R"({"id":88})"));
        auto* s = view.screen.data();
        QTRY_VERIFY(loaded(s) && s->servicesError && s->invoicesError);
        QVERIFY(s->notesError);
        // With no user_id there is nothing to ask for, so the tickets tab shows its empty text
        // while the other tabs show the error.
        QVERIFY(!s->ticketsError);
        QCOMPARE(labelText(s->tabPage(CustomerDetailsScreen::TicketsTab), "noTicket"), QStringLiteral("No Ticket"));
        // A failed read must not look like an empty list, so the "No Services" label may not exist
        // here.
        QCOMPARE(labelText(s->tabPage(CustomerDetailsScreen::ServicesTab), "noServices"), QStringLiteral("<none>"));
        QVERIFY(hasText(s->tabPage(CustomerDetailsScreen::AccountingTab), QStringLiteral("Sorry, The server is busy")));
        QVERIFY(hasText(s->tabPage(CustomerDetailsScreen::NotesTab), QStringLiteral("Sorry, The server is busy")));
        QVERIFY(hasText(s->tabPage(CustomerDetailsScreen::ServicesTab), QStringLiteral("Sorry, The server is busy")));
        // A ticket key made from a missing user would hold "Creator_idnull" in the place where
        // keysAndTotals has "Creator_id9". No request may carry it.
        for (const auto& request : world.server().requests())
            QVERIFY2(!request.body.contains("Creator_idnull"), request.body.constData());

        // Clearing drops the summary override as well, so it is set again. From here on the other
        // reads get the server's own answers, and customer 32 has neither invoices nor services
        // there.
        world.server().clearOverrides();
        world.server().setOverride("api/getTotalDueInvoices", {.status = 200, .body = R"({"data":{}})"});
        auto empty = showCustomerDetails(objectOf(R"({"id":32})"));
        QTRY_VERIFY(loaded(empty.screen) && !empty.screen->invoicesError);
        QTRY_COMPARE(labelText(empty.screen->tabPage(CustomerDetailsScreen::AccountingTab), "noInvoices"), QStringLiteral("No Invoices"));
        QCOMPARE(labelText(empty.screen->tabPage(CustomerDetailsScreen::ServicesTab), "noServices"), QStringLiteral("No Services"));

        world.server().setOverride("api/getTotalDueInvoices", {.status = 500, .body = "{}"});
        auto failed = showCustomerDetails(objectOf(R"({"id":32})"));
        QTRY_VERIFY(loaded(failed.screen));
        // After the failed read the amount in the summary object is still a plain 0. The number
        // alone therefore cannot tell a failure from nothing due, and summaryError is what makes
        // the difference.
        QCOMPARE(failed.screen->invoiceSummary.at("total_due"), boost::json::value(0));
    }

    // A total-due summary that could not be read shows the notice, never an amount ("$0" would say
    // nothing is due).
    void unreadSummaryShowsNoAmount_data()
    {
        // A status of -1 stands for a connection closed without a reply. The other rows are an
        // error status, a body that is not JSON, and JSON that lacks "data".
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("200 without data") << 200 << QByteArray(R"({"message":"odd"})");
        QTest::newRow("no reply") << -1 << QByteArray();
    }
    void unreadSummaryShowsNoAmount()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        testsupport::World world;
        QVERIFY(world.ready());
        if (status < 0)
            world.server().setOverride("api/getTotalDueInvoices", {.closeWithoutReply = -1});
        else
            world.server().setOverride("api/getTotalDueInvoices", {.status = status, .body = body});
        auto view = showCustomerDetails(objectOf(R"({"id":35})"));
        QTRY_VERIFY(loaded(view.screen) && !view.screen->isSummaryLoading);
        QWidget* accounting = view.screen->tabPage(CustomerDetailsScreen::AccountingTab);
        QVERIFY(view.screen->summaryError);
        QVERIFY(hasText(accounting, QStringLiteral("Sorry, The server is busy")));
        QVERIFY(!hasText(accounting, QStringLiteral("$0")));
    }

    // A refusal is told as "Failed to get file from server: " and the server's words, in a bar of a few
    // lines; a reply that is no PDF, or none, in the screen's own words.
    void viewInvoice_data()
    {
        // Has to come first: it sets up the columns as well as the shared refusal rows, and the
        // rows below rely on those columns.
        testsupport::refusalRows(QStringLiteral("Failed to get file from server: "));
        QTest::newRow("no file") << 200 << QByteArray(R"({"file_name":"a.pdf"})") << "File not found in response";
        QTest::newRow("not a PDF") << 200 << QByteArray(R"({"file":"aGVsbG8=","file_name":"a.pdf"})") << "Error viewing file";
        QTest::newRow("connection closed") << -1 << QByteArray() << "Error viewing file";
        // Status 0 sets no override, so the devserver serves its own invoice. The empty message
        // marks the row in which the viewer should open.
        QTest::newRow("saved") << 0 << QByteArray() << "";
    }
    void viewInvoice()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, said);
        testsupport::World world;
        QVERIFY(world.ready());
        QTemporaryDir temp;
        // Sends the downloaded file to a folder that is removed with the test, and makes its full
        // path known for the comparison below.
        invoicefiles::temporaryFolderOverride = [&temp] { return temp.path(); };
        if (status > 0)
            world.server().setOverride("api/downloadCustomerInvoice", {.status = status, .body = body});
        else if (status < 0)
            world.server().setOverride("api/downloadCustomerInvoice", {.closeWithoutReply = -1});
        auto view = showCustomerDetails(seededCustomer(world, "35"));
        QStringList bars;
        QList<int> heights;
        ui::MessageBar* messages = view.root->messageBar();
        // The height is noted at the moment the bar appears, since the bar may have changed or
        // gone by the time it is checked.
        connect(messages, &ui::MessageBar::barShown, this, [&bars, &heights, messages](const QString& text) {
            bars << text;
            heights << messages->height();
        });
        QTRY_VERIFY(loaded(view.screen) && !view.screen->invoices.empty());
        QCoro::waitFor(view.screen->_viewInvoice(QStringLiteral("1")));
        // Put back before the checks, because a failed check returns from the test at once and the
        // function refers to the local temp folder.
        invoicefiles::temporaryFolderOverride = {};
        if (said.isEmpty()) {
            // On success the viewer is the top screen, and its file lies in the redirected folder
            // under the invoice's file name.
            auto* viewer = qobject_cast<PdfViewerScreen*>(view.root->navigator()->topScreen());
            QVERIFY(viewer);
            QCOMPARE(viewer->file(), temp.filePath("INV-0042.pdf"));
        } else {
            QTRY_COMPARE(bars.size(), 1);
            QVERIFY2(testsupport::saidAs(bars.first(), said), qPrintable(bars.first().left(400)));
            // A server's message can be long, so the limit of 150 pixels makes sure the bar stays
            // at a few lines. The text printed on a mismatch is cut to 400 characters for the same
            // reason.
            QVERIFY2(heights.first() <= 150, qPrintable(QString::number(heights.first())));
        }
    }

    // The note form: Add follows the text; the id stays a number; a failed note keeps the form open with
    // the text; a stored one refreshes, reloads the tab, closes and confirms; the close button sends nothing.
    void notes()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto view = showCustomerDetails(objectOf(R"({"id":42})"));
        QTRY_VERIFY(loaded(view.screen));
        QStringList bars;
        connect(view.root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        QTest::mouseClick(view.screen->findChild<QPushButton*>("addNote"), Qt::LeftButton);
        // A QPointer turns null when the form is deleted. The test uses this twice: the form must
        // survive each failure and must be gone after a success.
        QPointer<CustomerNotesCreateScreen> form = view.root->navigator()->topScreen()->findChild<CustomerNotesCreateScreen*>();
        QVERIFY(form);
        QVERIFY(!form->addButton()->isVisible());
        // A single typed letter must bring the Add button up, and deleting it must hide the button
        // again, so the button follows every change and not just the first.
        QTest::keyClick(form->textField(), Qt::Key_H);
        QVERIFY(form->addButton()->isVisible());
        QTest::keyClick(form->textField(), Qt::Key_Backspace);
        QVERIFY(!form->addButton()->isVisible());
        form->textField()->setPlainText(QStringLiteral("Called about the renewal"));

        // A refusal repeats the server's message without a cross mark. A closed connection and a
        // time-out have no such message, so the app's own words follow, with the mark in front.
        const std::pair<devserver::Override, QString> failures[] = {
            {{.status = 500, .body = R"({"message":"Server Error"})"}, "Failed to add note: Server Error"},
            {{.closeWithoutReply = -1}, "❌ Failed to add note: The server could not be reached. Please try again."},
            {{.never = true}, "❌ Failed to add note: The server took too long to answer. Please try again."}};
        for (const auto& [failure, said] : failures) {
            world.server().setOverride("api/addNote", failure);
            bars.clear();
            // Only the note that is never answered waits for the write's time-out.
            const testsupport::ScopedValue writes(CrudApi::writeTimeout, failure.never ? 300ms : CrudApi::writeTimeout);
            // The shortened time-out is put back at the end of each pass, so the note that is
            // stored later runs with the normal one.
            QCoro::waitFor(form->addNote());
            QVERIFY(form);
            // The form must have left its sending state, since the same form is used for the next
            // try.
            QVERIFY(!form->isSending());
            QCOMPARE(form->textField()->toPlainText(), QStringLiteral("Called about the renewal"));
            QTRY_COMPARE(bars, QStringList{said});
        }
        // With the overrides gone the devserver stores the note itself. The requests are cleared
        // too, so the count of one below leaves out the three failed tries.
        world.server().clearOverrides();
        world.server().clearRequests();
        bars.clear();
        QCoro::waitFor(form->addNote());
        const auto sent = world.server().requestsTo("api/addNote");
        QCOMPARE(sent.size(), 1);
        // Compared with a JSON number, so an id sent as the text "42" would fail.
        QCOMPARE(sent[0].json()->as_object().at("customer_id"), boost::json::value(42));
        // The refresh may use either of the two paths, so their requests are added up and one is
        // enough.
        QVERIFY(world.server().requestsTo("api/checkUpdatesSince").size() +
                    world.server().requestsTo("api/getDataForChangedModels").size() >
                0);
        QTRY_VERIFY(!form);
        QTRY_COMPARE(bars, QStringList{"Note is created successfully"});
        // One note in all: the stored one was loaded into the tab, and the failed tries left
        // nothing behind.
        QCOMPARE(view.screen->notes.size(), std::size_t(1));
        // The top screen must be the very details screen the test began with, not a new one for
        // the same customer.
        QCOMPARE(view.root->navigator()->topScreen()->findChild<CustomerDetailsScreen*>(), view.screen.data());

        // The close button leaves without a request.
        QTest::mouseClick(view.screen->findChild<QPushButton*>("addNote"), Qt::LeftButton);
        auto* second = view.root->navigator()->topScreen()->findChild<CustomerNotesCreateScreen*>();
        QVERIFY(second);
        // The form is given text first, so there is something that closing could wrongly send.
        second->textField()->setPlainText(QStringLiteral("never sent"));
        world.server().clearRequests();
        QTest::mouseClick(second->findChild<QWidget*>("closeNote"), Qt::LeftButton);
        QTRY_VERIFY(!view.root->navigator()->topScreen()->findChild<CustomerNotesCreateScreen*>());
        // Leaves time for a late request to reach the server before its absence is checked.
        testsupport::settle(100);
        QCOMPARE(world.server().requestsTo("api/addNote").size(), 0);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void pictures()
    {
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        addTicket(world, 135, "Printer jam");
        object customer = seededCustomer(world, "35");
        // These changes affect only the local copy. They fill in the online access and active
        // state so that the pictures show those parts. The first entry of other_contacts must
        // exist in the stored record.
        customer["remote_access"] = 1;
        customer["username"] = "northwind";
        customer["activate"] = 1;
        customer["other_contacts"].as_array()[0].as_object()["title"] = "Office manager";
        auto view = showCustomerDetails(customer, QSize(1000, 900), locale);
        QTRY_VERIFY(loaded(view.screen) && !view.screen->tickets.empty() && view.screen->serviceNames.size() == 3);
        testsupport::settle(300);
        // The index chooses the tab, its page and the name of the picture, so this list has to
        // keep the order of the tabs.
        const QStringList names{"details", "notes", "accounting", "tickets", "services", "invoices"};
        for (int tab = 0; tab < names.size(); ++tab) {
            view.screen->tabs()->setCurrentIndex(tab);
            testsupport::settle(100);
            // value(0) gives null for an empty list, so a tab without a heading uses its whole
            // page as the key widget.
            QWidget* key = view.screen->tabPage(tab)->findChildren<QLabel*>("heading").value(0);
            if (!key)
                key = view.screen->tabPage(tab);
            // Tab and locale are both in the name, for example "customer_details_notes_ar", so the
            // two rows do not share a picture.
            QUENRIDGE_VERIFY_PICTURE(view.root.get(), "customer_details_" + names[tab] + "_" + locale, key, key);
        }
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included here for the test to link.
QUENRIDGE_TEST_MAIN(TestCustomerDetails)
#include "tst_customer_details.moc"
