// The service catalogue and service contact screens: what the details show, the forms' checks and
// bodies against the devserver, what a refused or failed save keeps, the HTML-to-text rule, and
// pictures of the details and forms.
#include "test_main.h"
#include "Api/crud_api.h"
#include "core/json.h"
#include "modules/service_contact/service_contact_screens.h"
#include "modules/service_contact/service_contact_view_screen.h"
#include "modules/services/service_details_screen.h"
#include "modules/services/service_form_screen.h"
#include "modules/services/service_view_screen.h"
#include "modules/vendor/vendors_module.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/screen_parts/html_text.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/formFields/custom_text_form_field.h"

#include "screenshot.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using testsupport::objectOf;

// A root with the service list at home and the screen pushed over it.
struct Stack {
    // The owning member: destroying the Stack destroys the window. The list beside it is a
    // QPointer, so it turns null instead of dangling if the screen is deleted first.
    std::unique_ptr<ui::Root> root;
    QPointer<ServiceViewScreen> list;
};

// Defaults to an English window. The Stack goes back by value, and its unique_ptr hands the window
// on, so the caller's variable decides how long the window lives.
Stack serviceList(QSize size = QSize(900, 900), const QString& locale = QStringLiteral("en"))
{
    // Braced initialisers run left to right, so the root exists before the list screen is
    // constructed.
    Stack stack{testsupport::makeRoot(size, locale), new ServiceViewScreen};
    stack.root->setHome(stack.list);
    return stack;
}

// Takes a plain new-ed screen and drops what push() returns, as no test here waits for a result.
// Settling before the return lets callers read topScreen(), depth() and the form's fields straight
// away.
void push(ui::Root* root, QWidget* screen)
{
    auto pushed = root->navigator()->push(screen);
    Q_UNUSED(pushed);
    testsupport::settle();
}

// Picks by the item's data, such as "monthly", not by its visible label, so the choice doesn't
// depend on the wording shown. A failed QVERIFY in a helper leaves only the helper: the test is
// marked failed but its later lines still run.
void chooseType(ServiceFormScreen* form, const QString& value)
{
    // findData() gives -1 for a value no item holds, and setting index -1 would clear the
    // selection, so the check has to come first.
    const int at = form->typeBox()->findData(value);
    QVERIFY(at >= 0);
    form->typeBox()->setCurrentIndex(at);
}

// Reads the newest request to the path, so after two saves it is the second one's body. With no
// request it gives an empty object, on which at() throws; a body that is not a JSON object throws
// in as_object().
boost::json::object lastBody(testsupport::World& world, const QString& path)
{
    const auto sent = world.server().requestsTo(path);
    return sent.isEmpty() ? boost::json::object() : sent.last().json()->as_object();
}

} // namespace

// Tests that save build their own World, so requests, stored records and overrides don't carry
// over from one test or row to the next. The World is declared before the window in each of them:
// locals go in reverse order, so the screens are gone before the server they talk to.
class TestServiceScreens : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the first test, so the module is registered before a
    // screen is built.
    void initTestCase() { vendors::registerModule(); }

    void htmlToText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Weekly visit"
                               << "Weekly visit";
        // Tags vanish without leaving a separator, so the end of one paragraph runs into the next:
        // "world" and "Bye" give "worldBye". editService() expects the same text in the
        // description field of service 1.
        QTest::newRow("two paragraphs") << "<p>Hello <b>world</b></p><p>Bye</p>"
                                        << "Hello worldBye";
        // A line break element adds nothing, neither a newline nor a space.
        QTest::newRow("line break") << "a<br>b"
                                    << "ab";
        // Character references are decoded: "&amp;" comes out as a bare ampersand.
        QTest::newRow("reference") << "Tom &amp; Jerry"
                                   << "Tom & Jerry";
        QTest::newRow("comment") << "a<!-- note -->b"
                                 << "ab";
        // Text is gathered at any depth in document order, here "one ", "two" and "three". The
        // space kept is the one already in the markup.
        QTest::newRow("nested") << "<div><ul><li>one <i>two</i></li><li>three</li></ul></div>"
                                << "one twothree";
        // Only the body's text counts; the title sits in the head, so the result is empty.
        QTest::newRow("no body") << "<head><title>t</title></head>"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void htmlToText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        // The leading :: is needed: inside the class the plain name finds this test slot, which
        // hides the global function.
        QCOMPARE(::htmlToText(html), text);
    }

    // One record is read by the card, the details and the edit form. The card and the details have
    // separate columns because they differ on two points: a type without a label of its own, and a
    // missing amount.
    void values_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<QString>("detailsType");
        QTest::addColumn<QString>("cardPrice");
        QTest::addColumn<QString>("detailsPrice");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("created");
        // The amount is text and keeps its two decimals. The timestamp is cut to its date part, so
        // 10:20 is not shown.
        QTest::newRow("weekly, 1")
            << R"({"name":"A","type":"weekly","amount":"45.00","active":1,"created_at":"2024-03-05T10:20:00.000000Z"})"
            << "Weekly"
            << "Weekly"
            << "$45.00"
            << "$45.00"
            << "Active Yes"
            << "Created Date 2024-03-05";
        // The card shows a type it has no label for as stored, the details show N/A. Without an
        // amount the card says "$N/A" and the details "$0.00". The text "1" counts as active just
        // like the number.
        QTest::newRow("quarterly, text 1") << R"({"name":"B","type":"quarterly","active":"1"})"
                                           << "quarterly"
                                           << "N/A"
                                           << "$N/A"
                                           << "$0.00"
                                           << "Active Yes"
                                           << "Created Date N/A";
        // With no type the card's value is empty while the details say N/A. A numeric amount is
        // shown without added decimals, 12 as "$12", and a JSON true counts as active.
        QTest::newRow("no type, true") << R"({"name":"C","active":true,"amount":12})"
                                       << ""
                                       << "N/A"
                                       << "$12"
                                       << "$12"
                                       << "Active Yes"
                                       << "Created Date N/A";
        // A null name is treated like a missing one and shows N/A in the details.
        QTest::newRow("onetime, 0") << R"({"name":null,"type":"onetime","active":0})"
                                    << "One time"
                                    << "One time"
                                    << "$N/A"
                                    << "$0.00"
                                    << "Active No"
                                    << "Created Date N/A";
        // A record without an "active" key reads as not active.
        QTest::newRow("yearly, absent") << R"({"type":"yearly"})"
                                        << "Yearly"
                                        << "Yearly"
                                        << "$N/A"
                                        << "$0.00"
                                        << "Active No"
                                        << "Created Date N/A";
    }
    void values()
    {
        QFETCH(QString, record);
        QFETCH(QString, cardType);
        QFETCH(QString, detailsType);
        QFETCH(QString, cardPrice);
        QFETCH(QString, detailsPrice);
        QFETCH(QString, active);
        QFETCH(QString, created);
        // Runs without a server: what is compared here comes from the record handed to the
        // widgets.
        testsupport::World world({.user = {}, .server = false});
        const auto service = objectOf(record.toStdString());
        ServiceCard card;
        card.bind(service, 0);
        QCOMPARE(card.value("Type"), cardType);
        QCOMPARE(card.value("Price"), cardPrice);
        // The empty second argument stands where other tests pass the list's refresh operation;
        // there is no list here, and the screen is neither edited nor left.
        ServiceDetailsScreen details(service, {});
        QCOMPARE(details.shown("Type"), detailsType);
        QCOMPARE(details.shown("Price"), detailsPrice);
        QCOMPARE(details.shown("Active"), active);
        QCOMPARE(details.shown("Created Date"), created);
        // The expected name is worked out from the record instead of a column. contains() must be
        // asked first, since at() throws on a missing key; the null and the absent name both lead
        // to N/A.
        QCOMPARE(details.shown("Name"),
                 service.contains("name") && !service.at("name").is_null() ? json::textOf(service.at("name")) : QStringLiteral("N/A"));
        ServiceEditScreen edit(service);
        // The tick box must agree with the details, so the forms 1, "1" and true all tick it,
        // while 0 and an absent flag leave it clear.
        QCOMPARE(edit.activeBox()->isChecked(), active == QLatin1String("Active Yes"));
        // The box shows the same text as the card, so "quarterly" appears as an entry although it
        // has no label. A record without the key shows the prompt, where the card's text is empty.
        QCOMPARE(edit.typeBox()->currentText(), service.contains("type") ? cardType : QStringLiteral("Select an option"));
    }

    // An empty message means the amount is accepted. An empty field and a malformed number have
    // separate messages.
    void amountChecks_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "Please enter the service amount";
        QTest::newRow("comma") << "12,50"
                               << "Please enter a valid number";
        QTest::newRow("letters") << "abc"
                                 << "Please enter a valid number";
        QTest::newRow("whole") << "12"
                               << "";
        QTest::newRow("decimal") << "12.5"
                                 << "";
        // Sent as typed: anything but a plain decimal would be read differently by the server.
        QTest::newRow("grouped") << "1,234.56"
                                 << "Please enter a valid number";
        // Common number parsers read this as 1000; the check refuses it because of its notation.
        QTest::newRow("exponent") << "1e3"
                                  << "Please enter a valid number";
        // The text is not trimmed first, so surrounding spaces alone are enough to refuse 12.
        QTest::newRow("spaces") << " 12 "
                                << "Please enter a valid number";
        // A dot needs digits after it: "12.5" passes, "12." does not.
        QTest::newRow("trailing dot") << "12."
                                      << "Please enter a valid number";
        // Parsers such as strtod accept this word as a number, so a successful conversion alone
        // would not be a sufficient check.
        QTest::newRow("infinity") << "inf"
                                  << "Please enter a valid number";
    }
    void amountChecks()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        // checkAmount() is static and needs no form. It returns no value for an accepted amount,
        // which value_or() turns into the empty text used by the passing rows.
        QCOMPARE(ServiceFormScreen::checkAmount(amount).value_or(QString()), message);
    }

    // The Gardening example: the body in key order and types; the list fetches again and the form closes.
    void createService()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto stack = serviceList();
        // Let the list's own first fetch end, so that it can't be mistaken for the refresh
        // expected after the save.
        QTRY_VERIFY(!stack.list->loader()->isLoading());
        auto* form = new ServiceCreateScreen(stack.list->refreshOperation());
        // The form is deleted when it closes, and the guard turning null is how the test sees
        // that. The raw pointer must not be used after that point.
        QPointer<ServiceCreateScreen> guard(form);
        push(stack.root.get(), form);
        // Nothing filled: every check speaks, nothing is sent.
        form->saveButton()->button()->click();
        testsupport::settle();
        QCOMPARE(form->nameField()->errorText(), QStringLiteral("Please enter the service name"));
        QVERIFY(form->typeError()->isVisible());
        QCOMPARE(form->typeError()->text(), QStringLiteral("Please select the service type"));
        QCOMPARE(form->categoryField()->errorText(), QStringLiteral("Please enter the service category"));
        // Shows that the checks stop the save inside the form. It also means that the single
        // request counted further down belongs to the second click.
        QVERIFY(world.server().requestsTo("api/create").isEmpty());

        form->nameField()->setText(QStringLiteral("Gardening"));
        chooseType(form, QStringLiteral("monthly"));
        form->amountField()->setText(QStringLiteral("25"));
        form->categoryField()->setText(QStringLiteral("Outdoor"));
        form->descriptionField()->setPlainText(QStringLiteral("Weekly visit"));
        form->saveButton()->button()->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(world.server().requestsTo("api/create").size(), 1);
        QCOMPARE(world.server().requestsTo("api/create").first().query.queryItemValue("model"), QStringLiteral("Service"));
        // Compared as raw bytes, because comparing JSON objects ignores key order. The amount
        // stays the text "25" as typed, the clear tick box is the number 0, and the untouched
        // footer is sent as an empty string, not left out.
        QCOMPARE(
            world.server().requestsTo("api/create").first().body,
            QByteArray(
                R"({"name":"Gardening","active":0,"description":"Weekly visit","invoice_footer_text":"","type":"monthly","category":"Outdoor","amount":"25"})"));
        // The form was handed the list's refresh operation, and the new fetch may end after the
        // form has closed, so the count is waited for.
        QTRY_COMPARE(stack.list->loader()->model()->rowCount(), 7);
        QCOMPARE(stack.root->messageBar()->currentText(), QStringLiteral("Created successfully"));
    }

    // A refused or failed save keeps either form open with its input.
    void failedSaveKeepsForm_data()
    {
        QTest::addColumn<bool>("editing");
        // The rows stream a const char* into this column; Qt Test stores it as a QString, which is
        // the type QFETCH asks for.
        QTest::addColumn<QString>("failure");
        // Two forms times four failures make eight rows, named like "edit 422" or "create
        // time-out".
        for (bool editing : {false, true})
            for (const char* failure : {"422", "429", "time-out", "no connection"})
                QTest::addRow("%s %s", editing ? "edit" : "create", failure) << editing << failure;
    }
    void failedSaveKeepsForm()
    {
        QFETCH(bool, editing);
        QFETCH(QString, failure);
        testsupport::World world;
        QVERIFY(world.ready());
        const QString path = editing ? QStringLiteral("api/edit") : QStringLiteral("api/create");
        // Covers two error answers, a request that is never answered and a connection closed
        // without a reply. The override applies to the path this row saves to, so the list's own
        // fetch is left alone.
        if (failure == QLatin1String("422"))
            world.server().setOverride(path, {.status = 422, .body = R"({"message":"The name is invalid.","errors":{"name":["bad"]}})"});
        else if (failure == QLatin1String("429"))
            world.server().setOverride(path, {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        else if (failure == QLatin1String("time-out"))
            world.server().setOverride(path, {.never = true});
        else
            world.server().setOverride(path, {.closeWithoutReply = -1});
        // Only the save that is never answered waits for the write's time-out.
        const testsupport::ScopedValue writes(CrudApi::writeTimeout, failure == QLatin1String("time-out") ? 400ms : CrudApi::writeTimeout);
        auto stack = serviceList();
        QTRY_VERIFY(!stack.list->loader()->isLoading());
        // A copy of the stored record, so the form works from a fixed state whatever happens in
        // the store.
        const auto service = *world.server().store().find("Service", "3");
        // The two branches have different pointer types; casting one to the base class gives the
        // conditional expression a common type.
        ServiceFormScreen* form = editing ? static_cast<ServiceFormScreen*>(new ServiceEditScreen(service))
                                          : new ServiceCreateScreen(stack.list->refreshOperation());
        push(stack.root.get(), form);
        // Taken after the push, so an equal depth later means that the form did not close and
        // nothing opened over it.
        const int depth = stack.root->navigator()->depth();
        form->nameField()->setText(QStringLiteral("Kept name"));
        form->amountField()->setText(QStringLiteral("12.5")); // the stored service has none
        // The edit form has its type and category from the stored service. A new service needs
        // both filled in, or its own checks would stop the save before the server could fail it.
        if (!editing) {
            chooseType(form, QStringLiteral("daily"));
            form->categoryField()->setText(QStringLiteral("Kept"));
        }
        form->descriptionField()->setPlainText(QStringLiteral("Kept text"));
        form->saveButton()->button()->click();
        // Checked without waiting: the click itself must put the form into its saving state,
        // before events are processed, or the second click could start another save.
        QVERIFY(form->isSaving());
        form->saveButton()->button()->click(); // hidden while saving: no second request
        // In the time-out row this ends once the shortened limit of 400 ms has passed; the other
        // rows end when the answer or the closed connection arrives.
        QTRY_VERIFY(!form->isSaving());
        testsupport::settle();
        // One request in total covers both the second click and any automatic repeat after the
        // failure.
        QCOMPARE(world.server().requestsTo(path).size(), 1);
        QCOMPARE(stack.root->navigator()->depth(), depth);
        QCOMPARE(stack.root->navigator()->topScreen(), form);
        QCOMPARE(form->nameField()->text(), QStringLiteral("Kept name"));
        QCOMPARE(form->descriptionField()->toPlainText(), QStringLiteral("Kept text"));
        // The button is hidden during a save, so it has to come back for the user to try again.
        QVERIFY(form->saveButton()->button()->isVisible());
        // Rules out both "Created successfully" and "Updated successfully" without tying the test
        // to the error text of each failure.
        QVERIFY(!stack.root->messageBar()->currentText().contains(QLatin1String("successfully")));
    }

    // An untouched edit sends the stored HTML byte for byte and the flag as read; an edited field its
    // plain text. Stored: "Service updated successfully" and the form closes.
    void editService()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto stack = serviceList();
        QTRY_VERIFY(!stack.list->loader()->isLoading());
        const auto service = *world.server().store().find("Service", "2"); // "active": "1", type "quarterly"
        auto* form = new ServiceEditScreen(service);
        QPointer<ServiceEditScreen> guard(form);
        push(stack.root.get(), form);
        QVERIFY(form->activeBox()->isChecked());
        // A type without a label of its own is still selected, so saving sends it back unchanged
        // instead of losing it.
        QCOMPARE(form->typeBox()->currentText(), QStringLiteral("quarterly"));
        // The field shows the plain text of the stored "<p>Paid on receipt</p>"; the body checked
        // below must carry the markup again.
        QCOMPARE(form->invoiceFooterField()->toPlainText(), QStringLiteral("Paid on receipt"));
        form->saveButton()->button()->click();
        QTRY_VERIFY(!guard);
        auto body = lastBody(world, "api/edit");
        QCOMPARE(world.server().requestsTo("api/edit").last().query.queryItemValue("id"), QStringLiteral("2"));
        // The text "1", not the number 1: an untouched flag keeps the JSON type it was read with.
        QCOMPARE(body.at("active"), boost::json::value("1"));
        QCOMPARE(body.at("type"), boost::json::value("quarterly"));
        QCOMPARE(body.at("invoice_footer_text"), boost::json::value("<p>Paid on receipt</p>"));
        QCOMPARE(body.at("amount"), boost::json::value("120"));
        // Two messages follow each other. The first must be read before the waiting compare below,
        // which processes events and lets the second one replace it.
        QCOMPARE(stack.root->messageBar()->currentText(), QStringLiteral("Updated successfully"));
        QTRY_COMPARE(stack.root->messageBar()->currentText(), QStringLiteral("Service updated successfully"));

        // The second round mixes touched and untouched fields in one save. Service 1 has a
        // description with inline markup and two paragraphs, which can't be rebuilt from the text
        // shown.
        const auto first = *world.server().store().find("Service", "1");
        auto* second = new ServiceEditScreen(first);
        QPointer<ServiceEditScreen> secondGuard(second);
        push(stack.root.get(), second);
        QCOMPARE(second->descriptionField()->toPlainText(), QStringLiteral("Hello worldBye"));
        second->invoiceFooterField()->setPlainText(QStringLiteral("Thanks"));
        second->activeBox()->setChecked(false);
        second->saveButton()->button()->click();
        QTRY_VERIFY(!secondGuard);
        body = lastBody(world, "api/edit");
        // The field shows "Hello worldBye", yet the stored markup is sent because this field was
        // not edited. The footer, edited in the same form, goes out as plain text.
        QCOMPARE(body.at("description"), boost::json::value("<p>Hello <b>world</b></p><p>Bye</p>"));
        QCOMPARE(body.at("invoice_footer_text"), boost::json::value("Thanks"));
        // A box the user cleared goes out as the number 0, the same form a new service uses.
        QCOMPARE(body.at("active"), boost::json::value(0));
    }

    // The back request of the details refreshes the list and closes exactly one screen.
    void detailsBackRequest()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto stack = serviceList();
        QTRY_VERIFY(!stack.list->loader()->isLoading());
        const auto service = *world.server().store().find("Service", "1");
        // The details sit inside a scope widget, so the navigator's top screen is the scope and
        // the details have to be looked up as its child.
        push(stack.root.get(), new CubitAppScope(new ServiceDetailsScreen(service, stack.list->refreshOperation())));
        // The home screen counts too: depth 2 is the list plus the details. One close must
        // therefore lead to depth 1 with the list on top.
        QCOMPARE(stack.root->navigator()->depth(), 2);
        QVERIFY(stack.root->navigator()->requestBack());
        testsupport::settle();
        QCOMPARE(stack.root->navigator()->depth(), 1);
        QCOMPARE(stack.root->navigator()->topScreen(), stack.list.data());
    }

    // Details that follow the edit: once the edit form stored the service, the details show it as stored.
    void detailsShowTheEditedService()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto stack = serviceList();
        QTRY_VERIFY(!stack.list->loader()->isLoading());
        const auto service = *world.server().store().find("Service", "1");
        push(stack.root.get(), new CubitAppScope(new ServiceDetailsScreen(service, stack.list->refreshOperation())));
        auto* details = stack.root->navigator()->topScreen()->findChild<ServiceDetailsScreen*>();
        QVERIFY(details);
        // The button is found by its object name and clicked through the meta-object, so the test
        // needs no knowledge of its class. "click" has to stay a slot or an invokable method with
        // that name.
        details->findChild<QWidget*>("editButton")->metaObject()->invokeMethod(details->findChild<QWidget*>("editButton"), "click");
        testsupport::settle();
        // findChild() searches descendants and not the widget itself, so it finds the form only
        // inside a wrapper. The cast below covers a form that is itself the top screen.
        auto* form = stack.root->navigator()->topScreen()->findChild<ServiceEditScreen*>();
        if (!form)
            form = qobject_cast<ServiceEditScreen*>(stack.root->navigator()->topScreen());
        QVERIFY(form);
        form->nameField()->setText(QStringLiteral("Renamed Service"));
        form->amountField()->setText(QStringLiteral("42.5"));
        form->saveButton()->button()->click();
        // The details are looked up afresh on each try: the form is on top at first, and the
        // widget found earlier may have been replaced. The first half of the condition guards the
        // second against a null pointer.
        QTRY_VERIFY(stack.root->navigator()->topScreen()->findChild<ServiceDetailsScreen*>() &&
                    stack.root->navigator()->topScreen()->findChild<ServiceDetailsScreen*>()->shown("Name") ==
                        QStringLiteral("Renamed Service"));
        // Depth 2 shows that the form is gone and that the updated details were not stacked on top
        // of the old ones.
        QCOMPARE(stack.root->navigator()->depth(), 2);
        // The price follows the amount as typed, without padding to two decimals.
        QCOMPARE(stack.root->navigator()->topScreen()->findChild<ServiceDetailsScreen*>()->shown("Price"), QStringLiteral("$42.5"));
    }

    void contactDetails()
    {
        testsupport::World world({.user = {}, .server = false});
        ServiceContactDetailsScreen details(
            objectOf(R"({"id":3,"what_for":"Elevator service","contact_name":"Mina Park","phone":"+14165550131"})"));
        QCOMPARE(details.shown("Company Name"), QStringLiteral("N/A"));
        QCOMPARE(details.shown("What For"), QStringLiteral("Elevator service"));
        QCOMPARE(details.shown("Email"), QStringLiteral("N/A"));
        QCOMPARE(details.shown("Phone"), QStringLiteral("+14165550131"));
        // The fax number is the exception among the missing values: it yields empty text, not N/A.
        QCOMPARE(details.shown("Fax number"), QString());
        QCOMPARE(details.shown("Address"), QStringLiteral("N/A"));
    }

    // A stored create opens the details of the answer's record over the form, which keeps its values.
    void contactCreate()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        root->setHome(new ServiceContactViewScreen);
        auto* form = new ServiceContactCreateScreen;
        push(root.get(), form);
        form->companyField()->setText(QStringLiteral("Acme"));
        form->contactField()->setText(QStringLiteral("Rita"));
        form->emailField()->setText(QStringLiteral("rita@acme.example"));
        form->phoneField()->setText(QStringLiteral("+14165550111"));
        form->addressField()->setText(QStringLiteral("1 Main St"));
        // Five fields are filled, so the missing What For is the one thing that can hold this save
        // back.
        form->sendButton()->button()->click();
        testsupport::settle();
        QCOMPARE(form->whatForError()->text(), QStringLiteral("Please enter a What For"));
        QVERIFY(form->whatForError()->isVisible());
        QVERIFY(world.server().requestsTo("api/create").isEmpty());
        form->whatForField()->setPlainText(QStringLiteral("Alarm"));
        form->sendButton()->button()->click();
        // The form was pushed without a scope, so a CubitAppScope on top can only be the details
        // opened by the save.
        QTRY_VERIFY(qobject_cast<CubitAppScope*>(root->navigator()->topScreen()));
        auto* details = root->navigator()->topScreen()->findChild<ServiceContactDetailsScreen*>();
        QVERIFY(details);
        QCOMPARE(details->shown("Company Name"), QStringLiteral("Acme"));
        // Compares keys and values but not their order, as JSON objects are equal in any order.
        // The raw prefix below covers the order.
        QCOMPARE(
            lastBody(world, "api/create"),
            objectOf(
                R"({"what_for":"Alarm","company_name":"Acme","contact_name":"Rita","phone":"+14165550111","email":"rita@acme.example","address":"1 Main St"})"));
        // The prefix is 12 characters: the brace, the quoted eight-letter key and the colon. It
        // fixes what_for as the first key sent.
        QCOMPARE(QString::fromUtf8(world.server().requestsTo("api/create").first().body).left(12), QStringLiteral("{\"what_for\":"));
        // List, form and details: the form remains below the details, which is why its pointer may
        // still be used in the lines that follow.
        QCOMPARE(root->navigator()->depth(), 3);
        QVERIFY(!form->isSaving());
        QCOMPARE(form->companyField()->text(), QStringLiteral("Acme"));
    }

    // A contact without "email" or "company_name" shows a single space in each, which passes its check
    // and is sent; emptied, they fail their checks; a refused edit opens nothing.
    void contactEdit()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        root->setHome(new ServiceContactViewScreen);
        const auto contact = *world.server().store().find("ServicesContacts", "3");
        auto* form = new ServiceContactEditScreen(contact);
        push(root.get(), form);
        QCOMPARE(form->emailField()->text(), QStringLiteral(" "));
        QCOMPARE(form->companyField()->text(), QStringLiteral(" "));
        // A refusal keeps the form open, so the same form can go through several saves in this
        // test.
        world.server().setOverride("api/edit", {.status = 422, .body = R"({"message":"Invalid."})"});
        form->sendButton()->button()->click();
        // Wait for the request before waiting for the saving state to end, so that the body read
        // next is known to have arrived.
        QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 1);
        QTRY_VERIFY(!form->isSaving());
        const auto unchanged = lastBody(world, "api/edit");
        // A single space is not empty, so it passes the check and goes out as it stands, not
        // trimmed or left out.
        QCOMPARE(unchanged.at("email"), boost::json::value(" "));
        QCOMPARE(unchanged.at("company_name"), boost::json::value(" "));

        form->emailField()->setText(QString());
        form->companyField()->setText(QString());
        form->sendButton()->button()->click();
        testsupport::settle();
        QCOMPARE(form->emailField()->errorText(), QStringLiteral("Please enter an Email"));
        QCOMPARE(form->companyField()->errorText(), QStringLiteral("Please enter a Company name"));
        // Still the one request from before: the emptied fields were stopped in the form.
        QCOMPARE(world.server().requestsTo("api/edit").size(), 1);

        form->emailField()->setText(QStringLiteral("mina@example.com"));
        form->companyField()->setText(QStringLiteral("Lift Co"));
        form->sendButton()->button()->click();
        QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 2);
        QTRY_VERIFY(!form->isSaving());
        testsupport::settle();
        // The values are valid now, but the server still refuses, so the form and not the details
        // must be on top.
        QCOMPARE(root->navigator()->topScreen(), form);
        // With the override gone, the same input is stored by the third save and the details open.
        world.server().clearOverride("api/edit");
        form->sendButton()->button()->click();
        QTRY_VERIFY(qobject_cast<CubitAppScope*>(root->navigator()->topScreen()));
        QCOMPARE(world.server().requestsTo("api/edit").last().query.queryItemValue("id"), QStringLiteral("3"));
        auto* details = root->navigator()->topScreen()->findChild<ServiceContactDetailsScreen*>();
        QCOMPARE(details->shown("Company Name"), QStringLiteral("Lift Co"));
        QCOMPARE(details->shown("Email"), QStringLiteral("mina@example.com"));
    }

    // Saved with the company renamed; while the reply is on its way (naming another contact) the address
    // is corrected; back from the details the save opened, saved again: the second save goes to the
    // contact opened and the server holds both changes. The other contact is left as it was.
    void contactSecondSave()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        root->setHome(new ServiceContactViewScreen);
        // Declared as an object, not a reference, so it keeps the state before the saves for the
        // comparison at the end.
        const boost::json::object other = *world.server().store().find("ServicesContacts", "2");
        auto* form = new ServiceContactEditScreen(*world.server().store().find("ServicesContacts", "1"));
        push(root.get(), form);
        QCOMPARE(form->addressField()->text(), QStringLiteral("12 King St W"));
        // Rewrites the id in the answer's "data" to 2 while the save was for contact 1. A form
        // that took its id from the reply would send the next save to the wrong contact.
        world.server().setOverride("api/edit", {.reshape = [](devserver::Response& answer) {
                                       auto reply = objectOf(answer.body.toStdString());
                                       reply["data"].as_object()["id"] = 2;
                                       answer.body = QByteArray::fromStdString(json::serialize(boost::json::value(reply)));
                                   }});
        // Holding the save opens a gap between click and reply in which the address can be
        // changed.
        world.server().hold("api/edit");
        form->companyField()->setText(QStringLiteral("Acme Alarms"));
        form->sendButton()->button()->click();
        // The request must have arrived before the address is edited; otherwise the correction
        // might not fall between the request and its reply.
        QTRY_COMPARE(world.server().heldCount("api/edit"), 1);
        // Typed after the first request was sent, so only the second save can bring it to the
        // server. The form must not overwrite it with values from the reply.
        form->addressField()->setText(QStringLiteral("12 King St West"));
        world.server().release("api/edit");
        QTRY_VERIFY(qobject_cast<CubitAppScope*>(root->navigator()->topScreen()));
        // Pops directly to return to the same form object, with its fields as they were left.
        root->navigator()->pop();
        QTRY_COMPARE(root->navigator()->topScreen(), form);
        world.server().clearOverride("api/edit");
        form->sendButton()->button()->click();
        QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 2);
        QTRY_VERIFY(!form->isSaving());
        // The id is that of the contact the form was opened with, not the 2 named in the reply.
        QCOMPARE(world.server().requestsTo("api/edit").last().query.queryItemValue("id"), QStringLiteral("1"));
        // The company comes from the first edit and the address from the one made during the save;
        // finding both shows that the second save lost neither.
        const boost::json::object& held = *world.server().store().find("ServicesContacts", "1");
        QCOMPARE(json::textOr(held, "company_name", QString()), QStringLiteral("Acme Alarms"));
        QCOMPARE(json::textOr(held, "address", QString()), QStringLiteral("12 King St West"));
        // Compares the whole record, so a change to any of its fields would be noticed.
        QCOMPARE(*world.server().store().find("ServicesContacts", "2"), other);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("locale");
        // Six screens in two languages make twelve rows. The row name, such as "contact-edit-ar",
        // is also the picture's name.
        for (const char* screen :
             {"service-details", "contact-details", "service-create", "service-edit", "contact-create", "contact-edit"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", screen, locale) << screen << locale;
    }
    void pictures()
    {
        QFETCH(QString, screen);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 1000), locale);
        root->setHome(new ServiceViewScreen);
        // Each branch below must set both widgets, since both are passed to the picture check at
        // the end.
        QWidget* key = nullptr;
        QWidget* start = nullptr;
        // The exact names are tested before the prefix: "service-details" also starts with
        // "service" and would otherwise be built as a form.
        if (screen == QLatin1String("service-details")) {
            auto* details = new ServiceDetailsScreen(*world.server().store().find("Service", "1"), {});
            push(root.get(), details);
            // Labels are looked up by object name, which is the row's title here. The cast-free
            // lookup gives null if no label has that name.
            key = details->findChild<QLabel*>("Name");
            start = key;
        } else if (screen == QLatin1String("contact-details")) {
            auto* details = new ServiceContactDetailsScreen(*world.server().store().find("ServicesContacts", "1"));
            push(root.get(), details);
            key = details->findChild<QLabel*>("Phone");
            start = key;
        } else if (screen.startsWith(QLatin1String("service"))) {
            ServiceFormScreen* form = screen.endsWith(QLatin1String("create"))
                ? static_cast<ServiceFormScreen*>(new ServiceCreateScreen({}))
                : new ServiceEditScreen(*world.server().store().find("Service", "6"));
            push(root.get(), form);
            // A new form starts with an empty name; the edit form's is cleared so that its picture
            // shows the name's error too.
            if (screen.endsWith(QLatin1String("edit")))
                form->nameField()->setText(QString());
            // The decimal comma is refused by checkAmount(), so the amount's error is in the
            // picture as well.
            form->amountField()->setText(QStringLiteral("12,50"));
            // Runs the checks directly, which brings up the errors without going through the save
            // button.
            form->validate();
            key = form->saveButton()->button();
            start = form->nameField();
        } else {
            ServiceContactFormScreen* form = screen.endsWith(QLatin1String("create"))
                ? static_cast<ServiceContactFormScreen*>(new ServiceContactCreateScreen)
                : new ServiceContactEditScreen(*world.server().store().find("ServicesContacts", "3"));
            push(root.get(), form);
            form->validate();
            key = form->whatForField();
            start = form->companyField();
        }
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(root.get(), screen + QLatin1Char('-') + locale, key, start);
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
QUENRIDGE_TEST_MAIN(TestServiceScreens)
#include "tst_service_screens.moc"
