// A customer's service-line forms and the signed-in customer's own invoice list, against the devserver.
#include "test_main.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/customer/customer_details_screen.h"
#include "modules/customer/customer_service_screens.h"
#include "modules/customer/customers_module.h"
#include "modules/customer_invoices/customer_invoice_view_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/components/constants.h"
#include "shared/components/pdf_viewer_screen.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/screen_parts/invoice_file.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/search/search_field_with_filter.h"

#include "screenshot.h"
#include "long_replies.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using boost::json::array;
using boost::json::object;
using customers::ServiceLineFields;

namespace {

using testsupport::objectOf;

// Drives the service-line forms and the invoice list as a user would, inside a test root with a
// navigator and a message bar, and compares what is shown with what the devserver received. A form
// takes its service choices from the server, so a test waits for them before choosing one, and
// chooses before it fills the other fields, because a choice sets the amount and clears the
// override boxes. Forms are held by QPointer where closing matters: null means the form is gone.
// The invoice list takes its customer from the cached "customer_id", which is therefore saved or
// removed before the screen is made.
void fill(ServiceLineFields* f, const QString& quantity, const QString& amount, const QString& tax, const QString& percentage)
{
    f->quantityField->setText(quantity);
    f->amountField->setText(amount);
    f->taxField->setText(tax);
    f->taxPercentageField->setText(percentage);
}

// Reads the invoice numbers through the grid's own model, so the result follows the order on
// screen and leaves out rows hidden by a search.
QStringList shownNumbers(CustomerInvoiceViewScreen* screen)
{
    QStringList out;
    for (int row = 0; row < screen->grid()->model()->rowCount(); ++row)
        out << json::textOf(RecordListModel::recordOf(screen->grid()->model()->index(row, 0))->at("invoice_id"));
    return out;
}

} // namespace

class TestCustomerServices : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test, so the module is registered by the time a screen is
    // opened.
    void initTestCase() { customers::registerModule(); }

    // The exact body: service 5, Daily, quantity 2, amount 25, tax 3.25, percentage 13, only Override Tax.
    void createBody()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The clock is fixed only while the form is built: its dates become 4 May and, one day
        // later, 5 May. It is let go again below, and the form keeps those dates.
        Clock::setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        auto root = testsupport::makeRoot(QSize(800, 900));
        root->setHome(new QLabel("details"));
        int reloads = 0;
        // The pointer turns null when the form is deleted, which is how the test sees it close.
        // The reload given here only counts its calls.
        QPointer<CustomerServiceCreateScreen> screen = new CustomerServiceCreateScreen("35", [&reloads]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        });
        Clock::setNow(std::nullopt);
        // The push is not waited for, since the test has to work in the form while it is open.
        detach(root->navigator()->push(screen));
        auto* f = screen->fields();
        // The choices arrive from the server after the form is shown; service 5 can be chosen only
        // when they are there.
        QTRY_COMPARE(f->services.size(), std::size_t(3));
        f->chooseService("5");
        // Comes after the choice of service, which would otherwise overwrite the amount and untick
        // Override Tax again.
        fill(f, "2", "25", "3.25", "13");
        f->overrideTaxBox->setChecked(true);
        // The names in the body differ from the form's: "total" carries the tax amount 3.25 and
        // "tax" the percentage 13. The two overrides are sent as the numbers 0 and 1, everything
        // else as text.
        QCOMPARE(
            json::serialize(f->body("35")),
            std::string(
                R"({"model":"CustomerService","customer_id":"35","override_amount":0,"override_tax":1,"service_id":"5",)"
                R"("total":"3.25","amount":"25","start_date":"2026-05-04","end_date":"2026-05-05","tax":"13","quantity":"2","repeat":"1"})"));
        // A refused or failed create keeps the form open with its input, a stored one closes it; every
        // create, stored or not, is followed by the opener's reload.
        QStringList bars;
        connect(root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        world.server().setOverride("api/addNote", {.status = 500, .body = R"({"message":"Server Error"})"});
        QCoro::waitFor(screen->create());
        QVERIFY(screen);
        QCOMPARE(f->quantityField->text(), QStringLiteral("2"));
        QTRY_COMPARE(bars, QStringList{"Not created"});
        QTRY_COMPARE(reloads, 1);
        // The second failure has no reply at all, unlike the 500 before it; the form must stay
        // open in the same way.
        world.server().setOverride("api/addNote", {.closeWithoutReply = -1});
        QCoro::waitFor(screen->create());
        QVERIFY(screen);
        QTRY_COMPARE(reloads, 2);
        world.server().clearOverrides();
        QCoro::waitFor(screen->create());
        // A form may be deleted only on a later turn of the event loop, so its end is waited for
        // and not read at once.
        QTRY_VERIFY(!screen);
        QTRY_COMPARE(reloads, 3);
        // Three calls to create, three requests: neither the 500 nor the closed connection is
        // followed by a repeat. The customer's id goes out as text.
        const auto sent = world.server().requestsTo("api/addNote");
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.last().json()->as_object().at("customer_id"), boost::json::value("35"));
    }

    void validators_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("percentage");
        QTest::addColumn<QStringList>("errors"); // quantity, amount, tax, percentage
        // A quantity has to be a whole number, while an amount may have decimals, as the "amount
        // 12.50" row shows.
        QTest::newRow("quantity 2.5") << "2.5"
                                      << "1"
                                      << "0"
                                      << "0" << QStringList{"Please enter a valid number", "", "", ""};
        QTest::newRow("quantity empty") << ""
                                        << "1"
                                        << "0"
                                        << "0" << QStringList{"Please enter quantity", "", "", ""};
        QTest::newRow("amount abc") << "1"
                                    << "abc"
                                    << "0"
                                    << "0" << QStringList{"", "Please enter a valid amount", "", ""};
        QTest::newRow("amount empty") << "1"
                                      << ""
                                      << "0"
                                      << "0" << QStringList{"", "Please enter amount", "", ""};
        QTest::newRow("amount 12.50") << "1"
                                      << "12.50"
                                      << "0"
                                      << "0" << QStringList{"", "", "", ""};
        // For the two tax fields an empty text gets the same message as a bad one; quantity and
        // amount have a message of their own for it. Both errors must show together, so validation
        // does not stop at the first.
        QTest::newRow("tax empty") << "1"
                                   << "1"
                                   << ""
                                   << "" << QStringList{"", "", "Please enter a valid tax", "Please enter a valid tax"};
    }
    void validators()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(QString, tax);
        QFETCH(QString, percentage);
        QFETCH(QStringList, errors);
        ServiceLineFields f(true);
        fill(&f, quantity, amount, tax, percentage);
        f.validate();
        QCOMPARE((QStringList{f.quantityField->errorText(), f.amountField->errorText(), f.taxField->errorText(),
                              f.taxPercentageField->errorText()}),
                 errors);
        // No row chooses a service, so this message is due each time, whatever the other fields
        // hold.
        QCOMPARE(f.serviceError->text(), QStringLiteral("Please select a service"));
    }

    void choosingAServiceSetsTheAmount()
    {
        ServiceLineFields f(true);
        // The amounts come in the kinds a reply may hold: a whole number, a real number and a
        // text. The text "30.00" is to be shown as it is, not shortened to 30.
        f.setServices(array{object{{"id", "5"}, {"fullname", "Backup"}, {"amount", 25}},
                            object{{"id", "6"}, {"fullname", "Desk"}, {"amount", 49.5}},
                            object{{"id", "7"}, {"fullname", "Web"}, {"amount", "30.00"}},
                            object{{"id", "8"}, {"fullname", "Rack"}, {"amount", 100000.0}}});
        // A large real amount is prefilled (and sent back) in plain decimals, never "1e+05".
        for (const auto& [id, amount] : {std::pair{"5", "25"}, {"6", "49.5"}, {"7", "30.00"}, {"8", "100000"}}) {
            // Both boxes are ticked anew before each choice, so finding them clear afterwards
            // proves that the choice itself unticked them.
            f.overrideAmountBox->setChecked(true);
            f.overrideTaxBox->setChecked(true);
            f.chooseService(id);
            QCOMPARE(f.amountField->text(), QString(amount));
            QVERIFY(!f.overrideAmountBox->isChecked() && !f.overrideTaxBox->isChecked());
        }
    }

    void dates()
    {
        // Toronto sets its clocks back on 1 November 2026, so that day has 25 hours. Steps of 24
        // hours from 30 October could land on the wrong date; the form has to count calendar days.
        const testsupport::ScopedZone zone("America/Toronto");
        Clock::setNow(QDateTime(QDate(2026, 10, 30), QTime(12, 0)));
        ServiceLineFields f(true);
        Clock::setNow(std::nullopt);
        // A new form ends one day after it starts.
        QCOMPARE(f.endDateField->text(), QStringLiteral("2026-10-31"));
        f.pickStartDate(QDate(2026, 11, 3)); // three days after the end, across the end of summer time
        // The new start, 3 November, lies after the old end, 31 October, so the end moves to the
        // day after the start.
        QCOMPARE(f.endDateField->text(), QStringLiteral("2026-11-04"));
        f.pickEndDate(QDate(2026, 11, 20));
        f.pickStartDate(QDate(2026, 11, 10)); // before the end
        // A start of 10 November is before the end, so the chosen 20 November is left alone.
        QCOMPARE(f.endDateField->text(), QStringLiteral("2026-11-20"));
        f.pickStartDate(QDate(2026, 11, 20)); // the end's own day
        QCOMPARE(f.startDateField->text(), QStringLiteral("2026-11-20"));
        // Start and end may be the same day; the end moves only when the start is later than it.
        QCOMPARE(f.endDateField->text(), QStringLiteral("2026-11-20"));
    }

    void editFillAndUpdate()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        root->setHome(new QLabel("details"));
        // The line mixes kinds deliberately: repeat and override_tax are numbers, override_amount
        // is the text "1". The form has to read both.
        const object line = objectOf(R"({"id":1,"customer_id":"35","service_id":"5","repeat":3,"quantity":"2","amount":"25",
            "tax":"13","total":"3.25","override_tax":1,"override_amount":"1","start_date":"2026-01-01T00:00:00Z"})");
        QPointer<CustomerServiceEditScreen> screen = new CustomerServiceEditScreen("35", line);
        detach(root->navigator()->push(screen));
        auto* f = screen->fields();
        QVERIFY(f->overrideTaxBox->isChecked());
        QVERIFY(f->overrideAmountBox->isChecked()); // a stored text "1" is set
        // The stored repeat 3 is shown as Monthly and goes back to the server as the text "3".
        QCOMPARE(f->repeatBox->comboBox()->currentText(), QStringLiteral("Monthly"));
        QCOMPARE(f->body("35").at("repeat"), boost::json::value("3"));
        // All four are emptied to show that an update sends the fields as they stand; the request
        // checked below carries an empty quantity.
        for (auto* field : {f->quantityField, f->amountField, f->taxField, f->taxPercentageField})
            field->setText(QString());
        QStringList bars;
        connect(root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        // The delay holds the first request open while the second click lands, which is the moment
        // a second one could be sent.
        world.server().setOverride("api/editNote", {.status = 422, .body = R"({"message":"The given data was invalid."})", .delay = 200ms});
        // A double click sends one request.
        QTest::mouseClick(screen->updateButton(), Qt::LeftButton);
        QTest::mouseClick(screen->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(bars, QStringList{"Not updated"});
        // The bar appeared only after the reply, so by now both clicks have had their effect and
        // one request is the final count.
        QCOMPARE(world.server().requestsTo("api/editNote").size(), 1);
        QVERIFY(screen);
        // The line's own id goes in the query; the form's values go in the JSON body.
        QCOMPARE(world.server().requestsTo("api/editNote")[0].query.queryItemValue("id"), QStringLiteral("1"));
        QCOMPARE(world.server().requestsTo("api/editNote")[0].json()->as_object().at("quantity"), boost::json::value(""));
        world.server().clearOverrides();
        // With the override gone the devserver stores the line, and a stored update closes the
        // form.
        QCoro::waitFor(screen->updateCustomerService());
        QTRY_VERIFY(!screen);
    }

    // Judged by status and answer: a 200 with any JSON answer or no body is stored; a 200 with anything
    // else (a captive portal's page) is not the server's answer, and any other status is not stored.
    void updateJudgedByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stored");
        QTest::newRow("200 object") << 200 << QByteArray(R"({"status":true})") << true;
        QTest::newRow("200 true") << 200 << QByteArray("true") << true;
        QTest::newRow("200 list") << 200 << QByteArray("[]") << true;
        // Bare text is not JSON, so this 200 does not count as stored, while the empty body in the
        // next row does.
        QTest::newRow("200 text") << 200 << QByteArray("Updated") << false;
        QTest::newRow("200 empty") << 200 << QByteArray() << true;
        // The same body as the first row; only the status differs, so 200 is required and not just
        // some 2xx.
        QTest::newRow("201") << 201 << QByteArray(R"({"status":true})") << false;
        QTest::newRow("500 page") << 500 << QByteArray("<html>down</html>") << false;
    }
    void updateJudgedByStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stored);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        root->setHome(new QLabel("details"));
        const object line = objectOf(R"({"id":1,"customer_id":"35","service_id":"5","repeat":3,"quantity":"2","amount":"25","tax":"13"})");
        QPointer<CustomerServiceEditScreen> screen = new CustomerServiceEditScreen("35", line);
        detach(root->navigator()->push(screen));
        world.server().setOverride("api/editNote", {.status = status, .body = body});
        QCoro::waitFor(screen->updateCustomerService());
        // Half the rows expect nothing to happen, which cannot be waited for, so a short fixed
        // pause gives the form time to close if it is going to.
        testsupport::settle(100);
        QCOMPARE(world.server().requestsTo("api/editNote").size(), 1);
        // A null pointer means the form closed, and it may close only if the line was stored.
        QCOMPARE(!screen, stored);
    }

    // After a saved update the Services tab shows the new values.
    void updateRefreshesTheServicesTab()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(1000, 900));
        auto* details = new CustomerDetailsScreen(*world.server().store().find("Customer", "35"));
        root->setHome(new CubitAppScope(details));
        // Both the customer's lines and the three service names have to be loaded before the tab
        // has complete cards to click.
        QTRY_VERIFY(!details->services.empty() && details->serviceNames.size() == 3);
        details->tabs()->setCurrentIndex(CustomerDetailsScreen::ServicesTab);
        auto* card = details->tabPage(CustomerDetailsScreen::ServicesTab)->findChild<QWidget*>("serviceCard");
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
        // The form is looked up inside the top screen, since clicking the card pushes it there.
        auto* edit = root->navigator()->topScreen()->findChild<CustomerServiceEditScreen*>();
        QVERIFY(edit);
        edit->fields()->quantityField->setText("7");
        QCoro::waitFor(edit->updateCustomerService());
        // The form is searched for again because the pointer "edit" may already be deleted and
        // must not be used after the update.
        QTRY_VERIFY(!root->navigator()->topScreen()->findChild<CustomerServiceEditScreen*>());
        // The lines are read again after the form closes, so the new quantity arrives a little
        // later and is waited for.
        QTRY_COMPARE(details->services.at(0).at("quantity"), boost::json::value("7"));
        // The label is looked up only now: an earlier pointer might belong to a card that the
        // refresh has replaced.
        auto* quantity = details->tabPage(CustomerDetailsScreen::ServicesTab)->findChild<QLabel*>("Quantity");
        QVERIFY(quantity);
        QCOMPARE(quantity->text(), QStringLiteral("7"));
    }

    // A new line's form answers and closes as soon as the server stored the line, while the customer's
    // cached lines are still being refreshed; the Services tab then shows the new line, also when the
    // form was left while it was sending, and the screen below says it was created.
    void createClosesBeforeTheTabReloads_data()
    {
        // Says whether the user leaves the form before the server has answered the create.
        QTest::addColumn<bool>("left");
        QTest::newRow("answered") << false;
        QTest::newRow("left while sending") << true;
    }
    void createClosesBeforeTheTabReloads()
    {
        QFETCH(bool, left);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(1000, 900));
        auto* details = new CustomerDetailsScreen(*world.server().store().find("Customer", "35"));
        root->setHome(new CubitAppScope(details));
        QTRY_VERIFY(!details->services.empty() && details->serviceNames.size() == 3);
        details->tabs()->setCurrentIndex(CustomerDetailsScreen::ServicesTab);
        // Counts afresh on each call, since the cards on the tab change when the lines are
        // refreshed.
        const auto cards = [details] {
            return details->tabPage(CustomerDetailsScreen::ServicesTab)->findChildren<QWidget*>("serviceCard").size();
        };
        const qsizetype before = cards();
        QStringList bars;
        connect(root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        auto* add = details->tabPage(CustomerDetailsScreen::ServicesTab)->findChild<QPushButton*>("addService");
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QPointer<CustomerServiceCreateScreen> form = root->navigator()->topScreen()->findChild<CustomerServiceCreateScreen*>();
        QVERIFY(form);
        // Choosing a service before the three choices have arrived would have nothing to choose
        // from.
        QTRY_COMPARE(form->fields()->services.size(), std::size_t(3));
        form->fields()->chooseService("5");
        fill(form->fields(), "4", "25", "0", "0");
        // The held request fixes the moment under test. If the form is left early, the create
        // itself is held; otherwise the create goes through and the refresh that follows it is
        // held, so the form must close without waiting for that refresh.
        const QString held = left ? QStringLiteral("api/addNote") : QStringLiteral("api/checkUpdatesSince");
        world.server().hold(held);
        form->findChild<QPushButton*>("createButton")->click();
        // Waits until the request is really held, so that leaving the form below happens while it
        // is on its way.
        QTRY_COMPARE(world.server().heldCount(held), 1);
        if (left)
            root->navigator()->pop();
        QTRY_VERIFY(!form);
        // After leaving early there is no message yet, because the server has not answered; in the
        // other case the line is stored and the message is already up.
        QCOMPARE(bars, left ? QStringList() : QStringList{"Customer Service is created successfully"});
        // Still the old number of cards: either the create or the refresh is being held.
        QCOMPARE(cards(), before);
        world.server().release(held);
        // With the request released, the tab gains exactly one card in both cases.
        QTRY_COMPARE(cards(), before + 1);
        // Either way the message has appeared once in all, on the screen below when the form was
        // left early.
        QTRY_COMPARE(bars, QStringList{"Customer Service is created successfully"});
        // Leaving the form neither cancels the create nor sends it again.
        QCOMPARE(world.server().requestsTo("api/addNote").size(), 1);
    }

    void invoiceOrderTotalsAndSearch()
    {
        testsupport::World world({.user = "customer"});
        QVERIFY(world.ready());
        // Saved before the screen is made, since the screen reads from the cache whose invoices to
        // show.
        QCoro::waitFor(CacheHelper::saveData("customer_id", QStringLiteral("33"), session::Work::now()));
        auto root = testsupport::makeRoot(QSize(1000, 900));
        auto* screen = new CustomerInvoiceViewScreen;
        root->setHome(screen);
        QTRY_VERIFY(!screen->loader()->isLoading());
        QCOMPARE(constants::currentScreen(), std::optional<QString>("InvoiceCustomer"));
        // The list is not in order of invoice number: 0102 stands before 0101, and 0042B near the
        // end. The extra parentheses keep the commas inside the list from splitting the macro's
        // arguments.
        QCOMPARE(shownNumbers(screen), (QStringList{"INV-0102", "INV-0103", "INV-0101", "INV-0042B", "INV-0105"}));
        const auto request = world.server().requests();
        // The page is read under the key of this customer's invoices.
        QVERIFY(std::any_of(request.begin(), request.end(),
                            [](const auto& r) { return r.body.contains("CustomerInvoiceModelIdCustomer_id33P1"); }));
        // A total is shown with two decimals whether it comes as a number or as text: 1250 gives
        // $1250.00 and "12.5" gives $12.50.
        QCOMPARE(CustomerInvoiceViewScreen::totalOf(objectOf(R"({"invoice_total_summary":{"total_due_this_invoice":1250}})")),
                 QStringLiteral("$1250.00"));
        QCOMPARE(CustomerInvoiceViewScreen::totalOf(objectOf(R"({"invoice_total_summary":{"total_due_this_invoice":"12.5"}})")),
                 QStringLiteral("$12.50"));
        // Text that is not a number counts as zero, and so does a record without any summary, as
        // the next check shows.
        QCOMPARE(CustomerInvoiceViewScreen::totalOf(objectOf(R"({"invoice_total_summary":{"total_due_this_invoice":"abc"}})")),
                 QStringLiteral("$0.00"));
        QCOMPARE(CustomerInvoiceViewScreen::totalOf(objectOf(R"({})")), QStringLiteral("$0.00"));
        // A negative total keeps its minus sign, placed after the dollar sign.
        QCOMPARE(CustomerInvoiceViewScreen::totalOf(objectOf(R"({"invoice_total_summary":{"total_due_this_invoice":-20}})")),
                 QStringLiteral("$-20.00"));
        // The search finds its text anywhere in the number, so "0042" leaves only INV-0042B.
        screen->proxy()->setSearch("invoice_id", "0042");
        QCOMPARE(shownNumbers(screen), QStringList{"INV-0042B"});
        // Case does not matter: "inv-010" matches INV-0102, INV-0103, INV-0101 and INV-0105, which
        // makes four.
        screen->proxy()->setSearch("invoice_id", "inv-010");
        QCOMPARE(shownNumbers(screen).size(), 4);
        // The number of columns follows from the width alone, so it is checked without a screen of
        // that size.
        QCOMPARE(ModuleListScreen::familyColumns(349), 1);
        QCOMPARE(ModuleListScreen::familyColumns(1000), 2);
        QCOMPARE(ModuleListScreen::familyColumns(2000), 4);
    }

    void invoiceReadsNothingWithoutACustomer()
    {
        testsupport::World world({.user = "customer"});
        QVERIFY(world.ready());
        // Without this entry the screen does not know whose invoices to ask for, and it must not
        // ask for anybody's.
        QCoro::waitFor(CacheHelper::removeData("customer_id", session::Work::now()));
        // Forgets the requests made while the World was getting ready, so the loop below sees only
        // what the screen itself sends.
        world.server().clearRequests();
        auto root = testsupport::makeRoot(QSize(1000, 900));
        auto* screen = new CustomerInvoiceViewScreen;
        root->setHome(screen);
        QTRY_VERIFY(!screen->loader()->isLoading());
        // Gives a read that starts late time to reach the server before the requests are looked
        // through.
        testsupport::settle(100);
        for (const auto& request : world.server().requests())
            QVERIFY2(!request.path.contains("fetchData") && !request.body.contains("CustomerInvoice"), qPrintable(request.path));
        QVERIFY(screen->emptyView()->isVisible());
        QVERIFY(screen->searchField() && screen->searchField()->isVisible()); // the search stays over no invoices

        // Now there is a customer, but every path set below refuses with 400, so this time the
        // list is empty because its reading failed.
        QCoro::waitFor(CacheHelper::saveData("customer_id", QStringLiteral("32"), session::Work::now()));
        for (const char* path :
             {"api/fetchData", "api/getDataForChangedModels", "api/checkUpdatesSince", "api/isModulesUpdated", "api/getModulesData"})
            world.server().setOverride(path, {.status = 400, .body = "{}"});
        auto* failed = new CustomerInvoiceViewScreen;
        root->setHome(failed);
        // A failed read has to end the loading as well and leave the same empty view, not a
        // spinner that goes on turning.
        QTRY_VERIFY(!failed->loader()->isLoading());
        QTRY_VERIFY(failed->emptyView()->isVisible());
    }

    // The refresh is offered on an empty list too: an invoice stored since shows without reopening.
    void invoiceRefreshOnEmptyList_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("refresh button") << true;
        QTest::newRow("F5") << false;
    }
    void invoiceRefreshOnEmptyList()
    {
        QFETCH(bool, button);
        testsupport::World world({.user = "customer"});
        QVERIFY(world.ready());
        // The signed-in customer (33) has no invoices yet.
        boost::json::array& invoices = world.server().store().records(QStringLiteral("CustomerInvoice"));
        boost::json::array others;
        // The invoices to keep are collected in a second array, as erasing from the one being
        // walked would invalidate the loop.
        for (const auto& invoice : invoices)
            if (json::textOf(invoice.at("customer_id")) != QLatin1String("33"))
                others.push_back(invoice);
        // Assigns through the reference: the server now has no invoice for customer 33, while
        // those of others remain.
        invoices = std::move(others);
        QCoro::waitFor(CacheHelper::saveData("customer_id", QStringLiteral("33"), session::Work::now()));
        auto root = testsupport::makeRoot(QSize(1000, 900));
        auto* screen = new CustomerInvoiceViewScreen;
        root->setHome(screen);
        QTRY_VERIFY(!screen->loader()->isLoading());
        QTRY_VERIFY(screen->emptyView()->isVisible());
        root->activateWindow(); // F5 reaches an active window
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
        // Stored directly on the server, without any request from the program, so the open screen
        // can learn of it only by refreshing.
        world.server().store().create(QStringLiteral("CustomerInvoice"),
                                      {{"customer_id", 33}, {"invoice_id", "INV-0201"}, {"created_at", "2026-01-05T10:00:00.000Z"}});
        // Drops what is cached under the key of the first page, so the refreshed list cannot come
        // from that entry.
        QCoro::waitFor(HiveService::deleteData(screen->loader()->dataKey(1), session::Work::now()));
        if (button)
            screen->frame()->topBar()->findChild<QToolButton*>("refreshButton")->click();
        else {
            // The focus goes to a button inside the screen, so that the key press starts there and
            // can reach the screen's own handling of F5.
            QWidget* search = screen->searchField()->findChild<QToolButton*>("searchButton");
            search->setFocus(); // F5 is the screen's: something in it has the focus
            QTRY_VERIFY(search->hasFocus());
            QTest::keyClick(search, Qt::Key_F5);
        }
        // Exactly one number: the new invoice appears and those of other customers stay out. The
        // empty view has to give way to it.
        QTRY_COMPARE(shownNumbers(screen), QStringList{"INV-0201"});
        QTRY_VERIFY(!screen->emptyView()->isVisible());
    }

    // A refusal shows the reply's "error", else why as any refusal is told, in a bar of a few lines; a
    // reply that is not JSON, or none, "Error viewing file".
    void invoiceDownloads_data()
    {
        QTest::addColumn<int>("status"); // -1: the connection closes without a reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString viewing = "Error viewing file";
        // A 200 without the file has a message of its own, as the server did answer but sent
        // nothing to open.
        QTest::newRow("no file") << 200 << QByteArray(R"({"file_name":"a.pdf"})") << "File not found in response";
        QTest::newRow("404 error") << 404 << QByteArray(R"({"error":"Invoice not found"})") << "Invoice not found";
        QTest::newRow("404 plain") << 404 << QByteArray("Not found") << viewing;
        // Without an "error" the reply's "message" is shown instead.
        QTest::newRow("422 message") << 422 << QByteArray(R"({"message":"The invoice is locked."})") << "The invoice is locked.";
        // JSON with neither of the two leaves only the status to go by, so the sentence is made
        // from the 500.
        QTest::newRow("500 JSON") << 500 << QByteArray("{}") << "The server ran into a problem (error 500). Please try again later.";
        // An "error" with markup in it is not shown to the user; the sentence for the status takes
        // its place.
        QTest::newRow("500 error in markup") << 500 << QByteArray(R"({"error":"<b>Whoops</b>"})")
                                             << "The server ran into a problem (error 500). Please try again later.";
        // Here "error" is an object and not text, so it is passed over and the sentence for a 404
        // is used.
        QTest::newRow("404 error not text") << 404 << QByteArray(R"({"error":{"code":5}})") << "The server could not find it (error 404).";
        QTest::newRow("500 not JSON") << 500 << QByteArray("<html>") << viewing;
        QTest::newRow("503 HTML") << 503 << QByteArray("<html><body>503 Service Unavailable</body></html>") << viewing;
        // The reply is JSON with a very long "error". The expected text is a single ellipsis, the
        // sign that the message was cut.
        QTest::newRow("2 MB error") << 404 << "{\"error\":\"" + testsupport::longWords() + "\"}" << QString(QChar(0x2026));
        QTest::newRow("2 MB HTML") << 500 << testsupport::longPage() << viewing;
        QTest::newRow("connection closed") << -1 << QByteArray() << viewing;
        // Status 0 sets no override, so the devserver sends its own PDF; the empty message tells
        // the test to expect the viewer instead of a bar.
        QTest::newRow("saved") << 0 << QByteArray() << "";
    }
    void invoiceDownloads()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        testsupport::World world({.user = "customer"});
        QVERIFY(world.ready());
        QCoro::waitFor(CacheHelper::saveData("customer_id", QStringLiteral("33"), session::Work::now()));
        QTemporaryDir temp;
        invoicefiles::temporaryFolderOverride = [&temp] { return temp.path(); };
        // The sign of the status picks the reply: above zero a prepared answer, below zero a
        // closed connection, and zero the devserver's own.
        if (status > 0)
            world.server().setOverride("api/downloadCustomerInvoice", {.status = status, .body = body});
        else if (status < 0)
            world.server().setOverride("api/downloadCustomerInvoice", {.closeWithoutReply = -1});
        auto root = testsupport::makeRoot(QSize(1000, 900));
        auto* screen = new CustomerInvoiceViewScreen;
        root->setHome(screen);
        QStringList bars;
        QList<int> heights;
        ui::MessageBar* messages = root->messageBar();
        // The height is noted at the moment the bar is shown, because the bar may have changed or
        // gone by the time the checks run.
        connect(messages, &ui::MessageBar::barShown, this, [&bars, &heights, messages](const QString& text) {
            bars << text;
            heights << messages->height();
        });
        QTRY_VERIFY(!screen->loader()->isLoading());
        // Waits for the whole course of viewing: the download and then either the viewer or the
        // message.
        QCoro::waitFor(screen->_viewInvoice("3"));
        // Reset before the checks, since a failing one returns at once and would leave the global
        // override holding a reference to a destroyed folder.
        invoicefiles::temporaryFolderOverride = {};
        if (message.isEmpty()) {
            // The cast gives null if another screen is on top, so the next line fails cleanly
            // before the pointer is used.
            auto* viewer = qobject_cast<PdfViewerScreen*>(root->navigator()->topScreen());
            QVERIFY(viewer);
            QCOMPARE(viewer->file(), temp.filePath("INV-0101.pdf"));
        } else {
            // One bar for one failure; a second message for the same download would fail here.
            QTRY_COMPARE(bars.size(), 1);
            // Only the first 400 characters go into the failure text, as two of the rows start
            // from replies of about 2 MB.
            QVERIFY2(testsupport::saidAs(bars.first(), message), qPrintable(bars.first().left(400)));
            // Keeps even the longest message to a few lines, so that the bar does not cover the
            // screen.
            QVERIFY2(heights.first() <= 150, qPrintable(QString::number(heights.first())));
        }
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
        testsupport::World world({.user = "customer"});
        QVERIFY(world.ready());
        QCoro::waitFor(CacheHelper::saveData("customer_id", QStringLiteral("33"), session::Work::now()));
        // The locale is given to the root, and its name is part of each picture's name, so English
        // and Arabic are compared separately.
        auto root = testsupport::makeRoot(QSize(1000, 800), locale);
        auto* screen = new CustomerInvoiceViewScreen;
        root->setHome(screen);
        QTRY_VERIFY(!screen->loader()->isLoading());
        // Loading has ended, but the screen may still be changing; the pause lets it come to rest
        // before its picture is taken.
        testsupport::settle(200);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "customer_invoices_" + locale, screen->grid()->cardAt(0), screen->grid()->cardAt(0));
        // Changes the cached customer to one for whom the list comes out empty, then makes a new
        // screen so that it reads the new id.
        QCoro::waitFor(CacheHelper::saveData("customer_id", QStringLiteral("32"), session::Work::now()));
        auto* empty = new CustomerInvoiceViewScreen;
        root->setHome(empty);
        QTRY_VERIFY(!empty->loader()->isLoading());
        testsupport::settle(200);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "customer_invoices_empty_" + locale, empty->emptyView());

        // The reload is left empty because this form is only looked at and never sent.
        auto* create = new CustomerServiceCreateScreen("35", {});
        root->setHome(create);
        // Without the choices loaded the picture would show an empty drop-down, and service 6
        // could not be chosen.
        QTRY_COMPARE(create->fields()->services.size(), std::size_t(3));
        create->fields()->chooseService("6");
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "customer_service_create_" + locale, create->fields()->serviceBox,
                                 create->fields()->serviceBox);
        // The form is filled from a line of the devserver's own store, so the picture follows the
        // seeded data.
        auto* edit = new CustomerServiceEditScreen("35", *world.server().store().find("CustomerService", "1"));
        root->setHome(edit);
        // The line knows its service only by id; the box can show its name only once the three
        // services have arrived.
        QTRY_COMPARE(edit->fields()->services.size(), std::size_t(3));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "customer_service_edit_" + locale, edit->fields()->serviceBox, edit->fields()->serviceBox);
    }
};

QUENRIDGE_TEST_MAIN(TestCustomerServices)
#include "tst_customer_services.moc"
