// The vendor create and edit forms against the devserver: rows added and removed, the body of a new
// vendor, the edit form's e-mail and phone checks, the business flag, province answers out of order,
// what a refused save keeps, and pictures of both forms with two rows of each kind.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/json.h"
#include "modules/vendor/vendor_forms.h"
#include "modules/vendor/vendors_module.h"
#include "shared/list/entity_parts.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/address/address_widget.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include "screenshot.h"
#include "vendor_screens_support.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using vendortests::objectOf;
using vendortests::push;

// Fills the seven text fields with values that pass the checks of the create form and of the
// stricter edit form. Country and province are left alone and no row is added, so a new vendor
// saved after this alone sends null for both codes and two empty lists.
void fillMain(VendorFormScreen* form)
{
    form->nameField()->setText(QStringLiteral("Lakeside Supply"));
    form->emailField()->setText(QStringLiteral("orders@lakeside.example"));
    form->phoneField()->setText(QStringLiteral("(555)123-4567"));
    form->unitField()->setText(QStringLiteral("2"));
    form->addressField()->setText(QStringLiteral("5 Shore Road"));
    form->cityField()->setText(QStringLiteral("Kingston"));
    form->postalField()->setText(QStringLiteral("K7L 1A1"));
}

// One text per row in the order of the form, to compare whole lists at once. Contacts are told
// apart by name and addresses by unit, the fields the tests fill with A, B and C.
QStringList rowTexts(const VendorFormScreen* form, bool contacts)
{
    QStringList texts;
    if (contacts)
        for (const auto* row : form->contactRows())
            texts << row->name();
    else
        for (const auto* row : form->addressRows())
            texts << row->unitController()->text();
    return texts;
}

} // namespace

// The tests push a form made with new onto a root and drive it through its fields and buttons.
// Where a save succeeds the form is deleted, so those tests watch it through a QPointer and
// afterwards read only the server's requests and the root.
class TestVendorForms : public QObject {
    Q_OBJECT

private slots:
    // Registration happens once, before the first form is built.
    void initTestCase() { vendors::registerModule(); }

    // Remove in row A of A, B, C leaves B and C, for both kinds of rows; the boxes come back when empty.
    void removeOwnRow_data()
    {
        // The number pressed is the row's index while all three rows are still there: 2 is C, and
        // pressing it leaves A and B.
        QTest::addColumn<bool>("contacts");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("contact A") << true << 0 << QStringList{"B", "C"};
        QTest::newRow("contact C") << true << 2 << QStringList{"A", "B"};
        QTest::newRow("address A") << false << 0 << QStringList{"B", "C"};
        QTest::newRow("address B") << false << 1 << QStringList{"A", "C"};
    }
    // Checks first that the right row goes, then that the form can be emptied completely and shows
    // its box again.
    void removeOwnRow()
    {
        QFETCH(bool, contacts);
        QFETCH(int, pressed);
        QFETCH(QStringList, left);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorCreateScreen;
        push(root.get(), form);
        const QString box = contacts ? QStringLiteral("noContacts") : QStringLiteral("noAddresses");
        QVERIFY(form->findChild<QLabel*>(box)->isVisibleTo(form));
        // New rows are appended, so the row with text A has index 0, B has 1 and C has 2.
        for (const QString& text : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            if (contacts)
                form->addContactPersonWidget()->nameController()->setText(text);
            else
                form->addAddressWidget()->unitController()->setText(text);
        }
        QVERIFY(!form->findChild<QLabel*>(box)->isVisibleTo(form));
        // The button is looked up before the click, while the index still refers to the full list
        // of three.
        QPushButton* remove = contacts ? form->contactRows()[pressed]->removeButton() : form->addressRows()[pressed]->removeButton();
        remove->click();
        // Gives the event loop time to finish the removal before the rows are read again.
        testsupport::settle();
        QCOMPARE(rowTexts(form, contacts), left);
        // The list is read anew in each round and its first row removed, because every click
        // shifts the rows behind it. A stored list could hold a row that is already gone.
        while (contacts ? !form->contactRows().isEmpty() : !form->addressRows().isEmpty()) {
            (contacts ? form->contactRows().first()->removeButton() : form->addressRows().first()->removeButton())->click();
            testsupport::settle();
        }
        QVERIFY(form->findChild<QLabel*>(box)->isVisibleTo(form));
    }

    // A new vendor without rows and without a country: 0, null, null, [] and []; the form closes.
    void createWithoutRows()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorCreateScreen;
        // Turns null when the form is deleted, which is how the test learns that it closed. After
        // that the plain pointer must not be used.
        QPointer<VendorCreateScreen> guard(form);
        push(root.get(), form);
        // Nothing typed: every check speaks, nothing is sent.
        form->sendButton()->button()->click();
        // Leaves time for a request to go out, so the empty list checked below means that the
        // failed checks held the save back.
        testsupport::settle();
        QCOMPARE(form->nameField()->errorText(), QStringLiteral("Please enter a name"));
        QCOMPARE(form->emailField()->errorText(), QStringLiteral("Please enter an email"));
        QCOMPARE(form->phoneField()->errorText(), QStringLiteral("Please enter a phone"));
        QCOMPARE(form->unitField()->errorText(), QStringLiteral("Please enter an unit"));
        QCOMPARE(form->addressField()->errorText(), QStringLiteral("Please enter a Address"));
        QCOMPARE(form->cityField()->errorText(), QStringLiteral("Please enter a city"));
        QCOMPARE(form->postalField()->errorText(), QStringLiteral("Please enter a postal"));
        QVERIFY(world.server().requestsTo("api/create").isEmpty());

        fillMain(form);
        form->emailField()->setText(QStringLiteral("not an address")); // the create form only needs a text
        form->sendButton()->button()->click();
        QTRY_VERIFY(!guard);
        const auto sent = world.server().requestsTo("api/create");
        // One click makes one request; the earlier click with empty fields must not have left one
        // behind.
        QCOMPARE(sent.size(), 1);
        // The model's name travels in the query and is not part of the body.
        QCOMPARE(sent.first().query.queryItemValue("model"), QStringLiteral("VendorForm"));
        // The body is compared byte for byte, so the order of the keys counts too, as does the
        // difference between null for a code not chosen and [] for no rows.
        QCOMPARE(sent.first().body,
                 QByteArray(R"({"is_business":0,"name":"Lakeside Supply","email":"not an address","phone":"(555)123-4567","unit":"2",)"
                            R"("address":"5 Shore Road","city":"Kingston","prov":null,"country":null,"postal":"K7L 1A1",)"
                            R"("other_addresses":[],"other_contacts":[]})"));
        // The message bar belongs to the root, so the message can still be read when the form is
        // gone.
        QCOMPARE(root->messageBar()->currentText(), QStringLiteral("Created successfully"));
    }

    // Rows are sent in order, a new address row starts with the last chosen codes, and a contact row
    // with a phone of dashes blocks the save with the contact check.
    void createWithRows()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorCreateScreen;
        QPointer<VendorCreateScreen> guard(form);
        push(root.get(), form);
        // The countries come from the server; a country is chosen once they are there.
        QTRY_VERIFY(!form->countriesList().empty());
        fillMain(form);
        form->changeCountry(QStringLiteral("CA"));
        // The province box is filled by the answer for CA, and findData can find "ON" only after
        // that.
        QTRY_VERIFY(!form->provincesList().empty());
        // Setting the index moves the box, and the signal after it passes the choice on to the
        // form as a pick by the user would.
        form->provBox()->comboBox()->setCurrentIndex(form->provBox()->comboBox()->findData(QStringLiteral("ON")));
        emit form->provBox()->picked(QStringLiteral("ON"));
        auto* first = form->addAddressWidget();
        // The first row starts without codes although the main address already has CA and ON: the
        // starting values come from other address rows, not from the main address.
        QCOMPARE(first->country(), std::nullopt);
        first->changeCountry(QStringLiteral("US"));
        first->changeProvince(QStringLiteral("NY"));
        first->unitController()->setText(QStringLiteral("9"));
        // Starts with US and NY from the row before it, but not with its unit: in the body below
        // its unit is empty.
        auto* second = form->addAddressWidget();
        QCOMPARE(second->country(), std::optional<QString>(QStringLiteral("US")));
        QCOMPARE(second->prov(), std::optional<QString>(QStringLiteral("NY")));
        auto* contact = form->addContactPersonWidget();
        contact->nameController()->setText(QStringLiteral("Ana"));
        contact->emailController()->setText(QStringLiteral("ana@lakeside.example"));
        // The same number is accepted by the edit form's main phone field; a contact row has its
        // own, stricter check.
        contact->phoneController()->setText(QStringLiteral("555-123-4567"));
        form->sendButton()->button()->click();
        // After the settling time the error must stand at the contact's phone and no request may
        // have gone out, although the main fields are good.
        testsupport::settle();
        QCOMPARE(contact->phoneField()->errorText(), QStringLiteral("Please, Enter a Valid Phone Number"));
        QVERIFY(world.server().requestsTo("api/create").isEmpty());
        // The same number with a plus sign and country code and without dashes passes, and the
        // second click goes through.
        contact->phoneController()->setText(QStringLiteral("+15551234567"));
        form->sendButton()->button()->click();
        QTRY_VERIFY(!guard);
        // auto copies the object, so body does not depend on the request it was read from.
        const auto body = world.server().requestsTo("api/create").first().json()->as_object();
        QCOMPARE(json::textOf(body.at("country")), QStringLiteral("CA"));
        QCOMPARE(json::textOf(body.at("prov")), QStringLiteral("ON"));
        // The second row is sent although nothing was typed in it. Its untouched fields are empty
        // texts, not null, and both rows keep the order in which they were added.
        QCOMPARE(json::serialize(body.at("other_addresses")),
                 std::string(R"([{"prov":"NY","city":"","country":"US","unit":"9","address":"","postal":""},)"
                             R"({"prov":"NY","city":"","country":"US","unit":"","address":"","postal":""}])"));
        QCOMPARE(json::serialize(body.at("other_contacts")),
                 std::string(R"([{"name":"Ana","email":"ana@lakeside.example","phone":"+15551234567"}])"));
    }

    // The two flags describe the edit form. Lengths of 12, 13 and 16 characters pass for the
    // phone, while 8 and 17 fail; the create form is held to a simpler rule in the test itself.
    void editChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("emailPasses");
        QTest::addColumn<bool>("phonePasses");
        QTest::newRow("good") << "a.b@shop.example.ca"
                              << "(555)123-4567" << true << true;
        QTest::newRow("no @") << "shop.example.ca"
                              << "555-123-4567" << false << true;
        QTest::newRow("one-letter end") << "a@shop.c"
                                        << "12345678" << false << false; // 8 characters
        // A quoted part before the @ may contain a space, and 16 characters is the longest phone
        // in the rows that passes.
        QTest::newRow("quoted, 16") << "\"a b\"@x.io"
                                    << "+1 555 123 45678" << true << true;
        // An address in square brackets passes as the e-mail's domain. The phone uses the same
        // kinds of characters as the good ones but is 17 long, one too many.
        QTest::newRow("address, 17") << "ann@[192.168.0.1]"
                                     << "+1 (555) 123-4567" << true << false;
        // At 12 characters the length is fine, so it is the letters that fail.
        QTest::newRow("letters in phone") << "x@y.zz"
                                          << "555-CALL-NOW" << true << false;
        QTest::newRow("empty") << ""
                               << "" << false << false;
    }
    // Puts the same two texts into both forms and compares what their checks say. No server is
    // needed, as validate() is called directly and nothing is saved.
    void editChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(bool, emailPasses);
        QFETCH(bool, phonePasses);
        testsupport::World world({.user = {}, .server = false});
        // A vendor with nothing but an id is enough to build the edit form; the fields it lacks do
        // not stop it.
        VendorEditScreen edit(objectOf(R"({"id":1})"));
        edit.emailField()->setText(email);
        edit.phoneField()->setText(phone);
        edit.validate();
        // A malformed text gets the same message as an empty one, so the message does not tell the
        // two apart.
        QCOMPARE(edit.emailField()->errorText(), emailPasses ? QString() : QStringLiteral("Please enter an email"));
        QCOMPARE(edit.phoneField()->errorText(), phonePasses ? QString() : QStringLiteral("Please enter a phone"));
        VendorCreateScreen create;
        create.emailField()->setText(email);
        create.phoneField()->setText(phone);
        create.validate();
        QCOMPARE(create.emailField()->errorText().isEmpty(), !email.isEmpty());
        QCOMPARE(create.phoneField()->errorText().isEmpty(), !phone.isEmpty());
    }

    // The flag goes back as stored while untouched; only a stored number 0 or 1 is the form's own, and
    // nothing stored is sent as 0.
    void isBusiness_data()
    {
        // Both columns are JSON texts, so a number and a text with the same digit stay different:
        // 1 must come back as 1 and "1" as "1".
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sent");
        QTest::newRow("number 1") << "1"
                                  << "1";
        QTest::newRow("text 1") << "\"1\""
                                << "\"1\"";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("number 0") << "0"
                                  << "0";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("text yes") << "\"yes\""
                                  << "\"yes\"";
        // Here the key is present with the value null, in the next row it is missing; both end as
        // the number 0.
        QTest::newRow("null") << "null"
                              << "0";
        // An empty value stands for a missing key: the test then leaves the key erased and puts
        // nothing in its place.
        QTest::newRow("absent") << QString() << "0";
    }
    void isBusiness()
    {
        QFETCH(QString, value);
        QFETCH(QString, sent);
        testsupport::World world;
        QVERIFY(world.ready());
        // Works on a copy, so the changed flag reaches the form but not the server's store. Vendor
        // 2 has no further contacts, whose checks could stop the save.
        auto stored = *world.server().store().find("VendorForm", "2");
        // Erased first in each row, so the seeded flag cannot show through in the row without a
        // value.
        stored.erase("is_business");
        if (!value.isEmpty())
            stored["is_business"] = boost::json::parse(value.toStdString());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorEditScreen(stored);
        push(root.get(), form);
        // The button is pressed once the form has finished loading, so the save starts from a
        // settled form.
        QTRY_VERIFY(!form->isLoading());
        form->sendButton()->button()->click();
        QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 1);
        const auto body = world.server().requestsTo("api/edit").last().json()->as_object();
        // Comparing the serialized value keeps the JSON type: 1, "1" and true give three different
        // texts.
        QCOMPARE(QString::fromStdString(json::serialize(body.at("is_business"))), sent);
    }

    // The edit form of a seeded vendor: the fields, the rows, the stored province shown once its country's
    // provinces are here; saved untouched it sends the stored codes and rows back; it then closes.
    void editStoredVendor()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorEditScreen(*world.server().store().find("VendorForm", "1"));
        QPointer<VendorEditScreen> guard(form);
        push(root.get(), form);
        // No wait is needed for these checks: the fields and rows are made from the vendor object,
        // not from an answer of the server.
        QCOMPARE(form->nameField()->text(), QStringLiteral("Cable Supply Co."));
        QCOMPARE(form->contactRows().size(), 2);
        QCOMPARE(form->addressRows().size(), 3);
        // The second contact has no e-mail, which reads as an empty text and matters for the save
        // below.
        QCOMPARE(form->contactRows()[1]->email(), QString());
        // The box can show ON only after two answers, the countries and then Canada's provinces,
        // hence the retry.
        QTRY_COMPARE(form->provBox()->shownValue(), std::optional<QString>(QStringLiteral("ON")));
        QTRY_COMPARE(form->countryBox()->shownValue(), std::optional<QString>(QStringLiteral("CA")));
        // Rows made before the countries arrived got them.
        QTRY_VERIFY(form->addressRows()[0]->countryDropdown()->comboBox()->count() > 1);
        // A further address loads the provinces of its own country, so its box shows BC while the
        // main one shows ON.
        QTRY_COMPARE(form->addressRows()[0]->provinceDropdown()->shownValue(), std::optional<QString>(QStringLiteral("BC")));
        // The stored contact without an e-mail fails the contact check until it has one.
        form->sendButton()->button()->click();
        // Time for a request to appear, so the empty list below shows that the contact check
        // blocked the save.
        testsupport::settle();
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());
        // The one value that was missing; the next click must pass without other changes.
        form->contactRows()[1]->emailController()->setText(QStringLiteral("omar@cable.example"));
        form->sendButton()->button()->click();
        QTRY_VERIFY(!guard);
        const auto sent = world.server().requestsTo("api/edit");
        QCOMPARE(sent.size(), 1);
        // The id goes in the query, as the model does for a new vendor.
        QCOMPARE(sent.first().query.queryItemValue("id"), QStringLiteral("1"));
        const auto body = sent.first().json()->as_object();
        // as_int64 throws unless the value is a signed integer, so this also checks that the flag
        // went back as a number.
        QCOMPARE(body.at("is_business").as_int64(), 1);
        QCOMPARE(json::textOf(body.at("prov")), QStringLiteral("ON"));
        QCOMPARE(json::textOf(body.at("country")), QStringLiteral("CA"));
        // The third address has a country but no province, and that goes back as null rather than
        // as an empty text. Its other fields return as they were stored.
        QCOMPARE(json::serialize(body.at("other_addresses").as_array()[2]),
                 std::string(R"({"prov":null,"city":"Harare","country":"ZW","unit":"7","address":"1 Unknown Way","postal":"0000"})"));
        // The contact completed above does not become an extra row: there are still two.
        QCOMPARE(body.at("other_contacts").as_array().size(), std::size_t(2));
        QCOMPARE(root->messageBar()->currentText(), QStringLiteral("Updated successfully"));
    }

    // A refused or unanswered save keeps the form open with its input.
    void refusedSaveKeepsForm_data()
    {
        // A status of -1 stands for a connection closed without a reply; other values are sent as
        // the HTTP status.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("status");
        QTest::newRow("create refused") << false << 422;
        QTest::newRow("create, no reply") << false << -1;
        QTest::newRow("edit refused") << true << 422;
    }
    void refusedSaveKeepsForm()
    {
        QFETCH(bool, editing);
        QFETCH(int, status);
        testsupport::World world;
        QVERIFY(world.ready());
        // The two forms save to different paths, so the override has to match the form under test.
        const char* path = editing ? "api/edit" : "api/create";
        if (status < 0)
            world.server().setOverride(path, {.closeWithoutReply = -1});
        else
            world.server().setOverride(path, {.status = status, .body = R"({"message":"The name has already been taken."})"});
        auto root = testsupport::makeRoot(QSize(800, 900));
        // The two branches have different pointer types, and the cast of one to the base class
        // gives the conditional a common type.
        VendorFormScreen* form = editing
            ? static_cast<VendorFormScreen*>(new VendorEditScreen(*world.server().store().find("VendorForm", "2")))
            : new VendorCreateScreen;
        push(root.get(), form);
        fillMain(form);
        // A complete contact is needed: one without an e-mail or with a bad phone would be stopped
        // by the contact check, and the server's refusal would never be reached.
        form->addContactPersonWidget()->nameController()->setText(QStringLiteral("Kept"));
        form->contactRows().last()->emailController()->setText(QStringLiteral("kept@x.example"));
        form->contactRows().last()->phoneController()->setText(QStringLiteral("+15551234567"));
        // Attached before the click, so that the end of the save cannot be missed.
        QSignalSpy ended(form, &VendorFormScreen::saveEnded);
        form->sendButton()->button()->click();
        QTRY_COMPARE(ended.count(), 1);
        // The signal's first argument tells whether the save succeeded.
        QCOMPARE(ended.first().first().toBool(), false);
        // On success the form closes, as in the tests above; here it must still be on top and,
        // below, still hold the typed values.
        QCOMPARE(root->navigator()->topScreen(), form);
        QCOMPARE(form->nameField()->text(), QStringLiteral("Lakeside Supply"));
        QCOMPARE(form->contactRows().last()->name(), QStringLiteral("Kept"));
        // The form must leave its loading state after a failure, too, so that the user can try
        // again.
        QVERIFY(!form->isLoading());
    }

    // Only the answer for the latest country counts, whatever order the answers come in.
    void provincesOutOfOrder()
    {
        // Canada's answer is held back for 500 ms while the one for the US is asked for and
        // arrives. The late list must not replace the newer one.
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorCreateScreen;
        push(root.get(), form);
        QTRY_VERIFY(!form->countriesList().empty());
        world.server().setOverride("api/getProvinces", {.status = 200, .body = R"({"OLD":"Stale Province"})", .delay = 500ms});
        // Made before the first province request, so that its count starts at zero and the totals
        // 2 and 3 below fit.
        const testsupport::RepliesSeen replies(world.server());
        form->changeCountry(QStringLiteral("CA"));
        QTRY_VERIFY(replies.asked("api/getProvinces") >= 1); // Canada's read is on its way, to be answered late
        // Cleared after Canada's request is in and before the US one goes out, so the US read gets
        // the devserver's own list without delay.
        world.server().clearOverride("api/getProvinces");
        form->changeCountry(QStringLiteral("US"));
        // The list was empty and Canada's answer is still held back, so the first entries to
        // appear are those of the US.
        QTRY_VERIFY(!form->provincesList().empty());
        QCOMPARE(json::textOf(form->provincesList().front().as_object().at("name")), QStringLiteral("California"));
        QVERIFY(replies.allAnswered("api/getProvinces", 2)); // the late answer for Canada arrives and is dropped
        QCOMPARE(json::textOf(form->provincesList().front().as_object().at("name")), QStringLiteral("California"));
        QCOMPARE(form->selectedCountry, std::optional<QString>(QStringLiteral("US")));
        // Choosing a country does not choose a province with it; the code stays empty until one is
        // picked.
        QCOMPARE(form->selectedProv, std::nullopt);
        // A failed answer keeps the previous list.
        world.server().setOverride("api/getProvinces", {.status = 500, .body = "{}"});
        // The country changes once more, this time with a failing lookup.
        form->changeCountry(QStringLiteral("EG"));
        // Canada, the US and Egypt make three requests in total; the count includes the failed
        // one.
        QTRY_COMPARE(world.server().requestsTo("api/getProvinces").size(), 3);
        QVERIFY(replies.allAnswered("api/getProvinces", 3)); // the failure handled
        // California is also the state before the failure, so this check counts only because the
        // answer is known to have been handled by now.
        QCOMPARE(json::textOf(form->provincesList().front().as_object().at("name")), QStringLiteral("California"));
    }

    // Both forms in both languages give four rows, named for instance edit-ar, which is also the
    // end of the picture's name.
    void pictures_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("locale");
        for (bool editing : {false, true})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", editing ? "edit" : "create", locale) << editing << QString::fromLatin1(locale);
    }
    void pictures()
    {
        QFETCH(bool, editing);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 1000), locale);
        auto vendor = *world.server().store().find("VendorForm", "1");
        // The seeded vendor has three further addresses. One is taken from this copy, so the edit
        // form shows two rows of each kind, as many as the create form gets below.
        vendor["other_addresses"].as_array().pop_back();
        VendorFormScreen* form = editing ? static_cast<VendorFormScreen*>(new VendorEditScreen(vendor)) : new VendorCreateScreen;
        push(root.get(), form);
        QTRY_VERIFY(!form->countriesList().empty());
        // The edit form is already filled from the vendor; the new one has to be given comparable
        // content by hand.
        if (!editing) {
            fillMain(form);
            for (const char* name : {"Ana", "Ben"}) {
                auto* row = form->addContactPersonWidget();
                row->nameController()->setText(QString::fromLatin1(name));
            }
            form->changeCountry(QStringLiteral("CA"));
            QTRY_VERIFY(!form->provincesList().empty());
            emit form->provBox()->picked(QStringLiteral("QC"));
            auto* first = form->addAddressWidget();
            first->unitController()->setText(QStringLiteral("1"));
            first->changeCountry(QStringLiteral("US"));
            // The row loads its own list of provinces, so TX is chosen after that list has
            // arrived.
            QTRY_VERIFY(!first->provinces().empty());
            first->changeProvince(QStringLiteral("TX"));
            // Gets only a unit; its country and province are taken over from the row before, as
            // createWithRows checks.
            form->addAddressWidget()->unitController()->setText(QStringLiteral("2"));
            // The contacts have a name but no e-mail, so the create form is pictured with checks
            // that fail.
            form->validate();
        }
        testsupport::settle(300);
        QUENRIDGE_VERIFY_PICTURE(root.get(), QStringLiteral("vendor-form-%1-%2").arg(editing ? "edit" : "create", locale),
                                 form->nameField(), form->nameField());
        // The content widget is named after its form with "Content" added, so one line finds it
        // for both forms.
        auto* content = form->findChild<QWidget*>(form->objectName() + QStringLiteral("Content"));
        QVERIFY(content);
        // The window grows to the height of the content plus 120 pixels for what lies around it,
        // for example 1400 + 120 = 1520, so the second picture shows the whole form.
        root->resize(800, content->sizeHint().height() + 120);
        // The new size has to pass through the layout before the capture, or the picture would
        // show the old arrangement.
        testsupport::settle(300);
        QVERIFY(testsupport::hasContent(
            testsupport::capture(root.get(), QStringLiteral("vendor-form-full-%1-%2").arg(editing ? "edit" : "create", locale))));
    }
};

// As the Q_OBJECT class is defined in this .cpp, its moc output has to be included here as well,
// after the class.
QUENRIDGE_TEST_MAIN(TestVendorForms)
#include "tst_vendor_forms.moc"
