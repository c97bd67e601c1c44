// The parts the customer and vendor screens share: the contact checks, the address row against the
// devserver's provinces, the labelled drop-down rule, the child-record write's key and the invoice file.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/api_types.h"
#include "core/json.h"
#include "shared/screen_parts/child_records.h"
#include "ui/root.h"
#include "ui/message_bar.h"
#include "shared/screen_parts/invoice_file.h"
#include "widgets/address/address_widget.h"
#include "widgets/contact/contact_validators.h"
#include "widgets/formFields/labelled_dropdown.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
using boost::json::array;
using boost::json::object;

namespace {
// Checks the parts mostly by direct calls, with data rows for the validators and the invoice
// download. The validators, the drop-down and the child-record helpers run on their own; the
// address row and the downloads need a World, whose devserver gives seeded or overridden replies.
// The address row starts its province reads itself, so those tests wait with QTRY macros or
// RepliesSeen until a reply is in. The downloads write into a temporary folder through a global
// override, which has to be reset before any check can leave the test. This list is the choice of
// countries both address tests hand to the row.
const array countries{object{{"id", "CA"}, {"name", "Canada"}}, object{{"id", "US"}, {"name", "United States"}}};
} // namespace

class TestCustomerRows : public QObject {
    Q_OBJECT

private slots:
    // An empty error column means the text is accepted.
    void validators_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("name empty") << "name"
                                    << ""
                                    << "Please, Enter The Name";
        // One blank passes: the name check asks for some text and does not trim it.
        QTest::newRow("name blank") << "name"
                                    << " "
                                    << "";
        // This row and the next three stand on both sides of the limits: 9 digits fail, 10 and 15
        // pass, 16 fail.
        QTest::newRow("phone 9 digits") << "phone"
                                        << "123456789"
                                        << "Please, Enter a Valid Phone Number";
        QTest::newRow("phone 10 digits") << "phone"
                                         << "1234567890"
                                         << "";
        QTest::newRow("phone 15 digits") << "phone"
                                         << "123456789012345"
                                         << "";
        QTest::newRow("phone 16 digits") << "phone"
                                         << "1234567890123456"
                                         << "Please, Enter a Valid Phone Number";
        QTest::newRow("phone leading plus") << "phone"
                                            << "+14165550110"
                                            << "";
        // More than one plus in front is accepted too, so the check must not be narrowed to a
        // single sign unnoticed.
        QTest::newRow("phone many plus") << "phone"
                                         << "++14165550110"
                                         << "";
        QTest::newRow("phone blanks") << "phone"
                                      << "416 555 0110"
                                      << "Please, Enter a Valid Phone Number";
        QTest::newRow("phone hyphens") << "phone"
                                       << "416-555-0110"
                                       << "Please, Enter a Valid Phone Number";
        // A pattern ending in $ also matches just before a final line break, so this row fails if
        // the check relies on that alone.
        QTest::newRow("phone line break") << "phone"
                                          << "4165550110\n"
                                          << "Please, Enter a Valid Phone Number";
        QTest::newRow("phone empty") << "phone"
                                     << ""
                                     << "Please, Enter The Phone Number";
        QTest::newRow("email good") << "email"
                                    << "dana.holt@acme.example"
                                    << "";
        QTest::newRow("email empty") << "email"
                                     << ""
                                     << "Please, Enter The Email";
        QTest::newRow("email no dot after at") << "email"
                                               << "dana@acme"
                                               << "Please, Enter a Valid Email";
        // One letter after the last dot is too short; the accepted row above ends in "example".
        QTest::newRow("email one-letter end") << "email"
                                              << "dana@acme.c"
                                              << "Please, Enter a Valid Email";
        QTest::newRow("email blank inside") << "email"
                                            << "dana holt@acme.com"
                                            << "Please, Enter a Valid Email";
        // The same trap as for the phone: the address is good but for the line break after it.
        QTest::newRow("email line break") << "email"
                                          << "dana@acme.com\n"
                                          << "Please, Enter a Valid Email";
    }
    void validators()
    {
        QFETCH(QString, which);
        QFETCH(QString, text);
        QFETCH(QString, error);
        // Whatever is neither "name" nor "email" goes to the phone check. The three functions
        // share one signature, which lets a single pointer hold any of them.
        const auto check = which == "name" ? contacts::validateName : which == "email" ? contacts::validateEmail : contacts::validatePhone;
        // A check returns no value for good input; value_or turns that into the empty string of
        // the error column.
        QCOMPARE(check(text).value_or(QString()), error);
    }

    // The drop-down shows its value only while an item carries it, and keeps it meanwhile.
    void dropdownKeepsAValueNotAmongItsItems()
    {
        LabelledDropdown box(QStringLiteral("Prov"));
        // The value is set before there are any items, as happens when a record is filled in
        // before its choices have loaded.
        box.setValue(QStringLiteral("ON"));
        QCOMPARE(box.shownValue(), std::nullopt);
        // Items without ON must neither show nor drop the value: shownValue() stays empty while
        // value() still gives ON.
        box.setItems(array{object{{"id", "QC"}, {"name", "Quebec"}}});
        QCOMPARE(box.shownValue(), std::nullopt);
        QCOMPARE(box.value(), std::optional<QString>("ON"));
        // Once ON is among the items it is shown by itself, with no second setValue.
        box.setItems(array{object{{"id", "QC"}, {"name", "Quebec"}}, object{{"id", "ON"}, {"name", "Ontario"}}});
        QCOMPARE(box.shownValue(), std::optional<QString>("ON"));
        QCOMPARE(box.comboBox()->currentText(), QStringLiteral("Ontario"));
    }

    // A preset country's provinces replace the given list; a change of country clears the province at
    // once, before the reply; a late reply for the former country is dropped; an unknown code is kept.
    void addressRowFollowsItsCountry()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Declared before the row because its callbacks write here by reference; locals are
        // destroyed in reverse order, so the lists outlive the row.
        QList<std::optional<QString>> provs, countriesTold;
        AddressWidget row({.onRemove = {},
                           .onProvChanged = [&](std::optional<QString> v) { provs << v; },
                           .onCountryChanged = [&](std::optional<QString> v) { countriesTold << v; },
                           .prov = QStringLiteral("ON"),
                           .country = QStringLiteral("CA"),
                           .countries = countries,
                           .provinces = array{object{{"id", "XX"}, {"name", "Given"}}}});
        // No event loop has run yet, so the one given province is still there. The next line waits
        // for more than one, which only the server's list can bring.
        QCOMPARE(row.provinces().size(), std::size_t(1));
        QTRY_VERIFY(row.provinces().size() > 1);
        QCOMPARE(row.provinceDropdown()->shownValue(), std::optional<QString>("ON"));
        QCOMPARE(row.countryDropdown()->comboBox()->currentText(), QStringLiteral("Canada"));

        // Set after Canada's list has arrived, so this delayed answer goes to the next country
        // chosen.
        world.server().setOverride("api/getProvinces", {.status = 200, .body = R"({"NY":"New York"})", .delay = 300ms});
        // Made at this point so that the two answers awaited below are those for US and ZZ,
        // without the earlier one for Canada.
        const testsupport::RepliesSeen replies(world.server());
        row.changeCountry(QStringLiteral("US"));
        // Checked without turning the event loop: the provinces and the chosen province are
        // cleared inside changeCountry itself, and each callback has been told once.
        QVERIFY(row.provinces().empty());
        QCOMPARE(row.prov(), std::nullopt);
        QCOMPARE(provs, QList<std::optional<QString>>{std::nullopt});
        QCOMPARE(countriesTold, QList<std::optional<QString>>{QStringLiteral("US")});
        // Another country before the reply: its list is the one that stays.
        QTRY_VERIFY(replies.asked("api/getProvinces") >= 1); // the read for the United States is on its way, to be answered late
        // Removed only after the US request has reached the server; otherwise that request could
        // get the seeded list and New York would never come late.
        world.server().clearOverride("api/getProvinces");
        row.changeCountry(QStringLiteral("ZZ"));
        QVERIFY(replies.allAnswered("api/getProvinces", 2)); // the late answer for the United States too
        // The emptiness test comes first because at(0) throws on an empty array. Either an empty
        // list or another one is fine, as long as it is not New York's.
        QVERIFY(row.provinces().empty() || row.provinces().at(0).as_object().at("id") != "NY");
        QCOMPARE(row.country(), std::optional<QString>("ZZ"));
        QCOMPARE(row.countryDropdown()->shownValue(), std::nullopt); // not among the countries, still kept
    }

    void addressRowRemoveAndRateLimit()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        int removed = 0;
        world.server().setOverride("api/getProvinces", {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        auto root = testsupport::makeRoot(QSize(700, 900));
        auto* row = new AddressWidget({.onRemove = [&] { ++removed; }, .country = QStringLiteral("CA"), .countries = countries});
        QStringList bars;
        // Connected before the event loop runs again, so the bar for the refused read cannot be
        // missed.
        connect(root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        root->setHome(row);
        QTRY_COMPARE(world.server().requestsTo("api/getProvinces").size(), 1);
        // The list must hold exactly one bar, and its text is the program's own sentence, not the
        // server's message.
        QTRY_COMPARE(bars, QStringList{QStringLiteral("Too many attempts. Please wait one minute before trying again.")});
        QVERIFY(row->provinces().empty());
        // The button only calls onRemove. The row is still there afterwards, which the unit text
        // below relies on; taking it away is up to whoever gave the callback.
        QTest::mouseClick(row->removeButton(), Qt::LeftButton);
        QCOMPARE(removed, 1);
        row->unitController()->setText(QStringLiteral("4B"));
        QCOMPARE(row->unitController()->text(), QStringLiteral("4B"));
    }

    void childKeyAndBody()
    {
        const childrecords::Child child{QStringLiteral("CustomerNote"), QStringLiteral("customer_id"), 42, object{{"notes", "Hello"}}};
        // The key is built from model, "ModelId", the parent key with a capital first letter, the
        // id and the page: CustomerNote + ModelId + Customer_id + 42 + P1.
        QCOMPARE(childrecords::firstPageKey(child), QStringLiteral("CustomerNoteModelIdCustomer_id42P1"));
        // Model and parent come first, then the record's own fields; the id stays a number,
        // without quotes.
        QCOMPARE(json::serialize(childrecords::body(child)), std::string(R"({"model":"CustomerNote","customer_id":42,"notes":"Hello"})"));
    }

    void invoiceFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        // A file travels as Base64 inside the JSON reply. These few bytes are enough because they
        // begin with %PDF-.
        const QByteArray pdf = QByteArray("%PDF-1.4\n%%EOF\n").toBase64();
        QTest::newRow("200 without file") << 200 << QByteArray(R"({"file_name":"a.pdf"})") << int(invoicefiles::Download::Kind::NoFile)
                                          << "";
        // Any answer here with a status other than 200 is Refused, JSON or not. Failed is for a
        // 200 whose content cannot be used, as in the rows below.
        QTest::newRow("404") << 404 << QByteArray("Not found") << int(invoicefiles::Download::Kind::Refused) << "";
        QTest::newRow("500 not JSON") << 500 << QByteArray("<html>oops") << int(invoicefiles::Download::Kind::Refused) << "";
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>oops") << int(invoicefiles::Download::Kind::Failed) << "";
        // Only the last part of the name is used: "invoices/INV-0042.pdf" is saved as INV-0042.pdf
        // in the temporary folder.
        QTest::newRow("slash path") << 200 << QByteArray(R"({"file":")" + pdf + R"(","file_name":"invoices/INV-0042.pdf"})")
                                    << int(invoicefiles::Download::Kind::Saved) << "INV-0042.pdf";
        // JSON turns each double backslash into one, so the name is ..\..\INV-7. The folder steps
        // are dropped, which keeps the file inside the temporary folder, and the missing .pdf is
        // added.
        QTest::newRow("backslash, no suffix") << 200 << QByteArray(R"({"file":")" + pdf + R"(","file_name":"..\\..\\INV-7"})")
                                              << int(invoicefiles::Download::Kind::Saved) << "INV-7.pdf";
        // The Base64 is good here, but the decoded bytes do not begin like a PDF, so nothing is
        // saved.
        QTest::newRow("not a PDF") << 200 << QByteArray(R"({"file":")" + QByteArray("MZ-binary").toBase64() + R"(","file_name":"x.pdf"})")
                                   << int(invoicefiles::Download::Kind::Failed) << "";
        // An asterisk is not a Base64 character, so the decoding itself fails.
        QTest::newRow("bad Base64") << 200 << QByteArray(R"({"file":"***","file_name":"x.pdf"})")
                                    << int(invoicefiles::Download::Kind::Failed) << "";
    }
    void invoiceFile()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, file);
        testsupport::World world;
        QVERIFY(world.ready());
        QTemporaryDir temp;
        // The override is global and holds a reference to this test's folder. It is reset right
        // after the download because a failing QCOMPARE returns at once and would leave it
        // pointing at a destroyed object.
        invoicefiles::temporaryFolderOverride = [&temp] { return temp.path(); };
        world.server().setOverride("api/downloadCustomerInvoice", {.status = status, .body = body});
        const auto result = QCoro::waitFor(invoicefiles::download(QStringLiteral("7"), world.token()));
        invoicefiles::temporaryFolderOverride = {};
        QCOMPARE(int(result.kind), kind);
        const auto requests = world.server().requestsTo("api/downloadCustomerInvoice");
        // One request for every row, so a failed download is not repeated by itself. The check
        // also guards the index on the next line.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].query.queryItemValue("id"), QStringLiteral("7"));
        if (!file.isEmpty()) {
            // Comparing the whole path proves both the cleaned name and that the file lies
            // directly in the temporary folder.
            QCOMPARE(result.path, temp.filePath(file));
            QFile saved(result.path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QVERIFY(saved.readAll().startsWith("%PDF-"));
        }
        // A refusal hands back the server's body unchanged, so that the caller can look for a
        // reason in it.
        if (kind == int(invoicefiles::Download::Kind::Refused))
            QCOMPARE(result.body, body);
    }

    // The devserver's own download is a real PDF document named after the invoice.
    void devserverInvoiceIsAPdf()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        QTemporaryDir temp;
        invoicefiles::temporaryFolderOverride = [&temp] { return temp.path(); };
        const auto saved = QCoro::waitFor(invoicefiles::download(QStringLiteral("1"), world.token()));
        // Both downloads run before the override is reset, and the checks follow only then. The
        // devserver answers 404 for this id.
        const auto missing = QCoro::waitFor(invoicefiles::download(QStringLiteral("9999"), world.token()));
        invoicefiles::temporaryFolderOverride = {};
        QCOMPARE(int(saved.kind), int(invoicefiles::Download::Kind::Saved));
        QCOMPARE(saved.path, temp.filePath("INV-0042.pdf"));
        QCOMPARE(int(missing.kind), int(invoicefiles::Download::Kind::Refused));
        QCOMPARE(missing.status, 404);
    }
};

QUENRIDGE_TEST_MAIN(TestCustomerRows)
#include "tst_customer_rows.moc"
