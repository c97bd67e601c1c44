// The vendor details: amounts and times of the invoice cards, the province of a further address, the
// invoice list after each kind of answer, and pictures of the details in English and Arabic.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/crud_api.h"
#include "core/json.h"
#include "generated/intl/messages_all.h"
#include "modules/vendor/vendor_details_screen.h"
#include "modules/vendor/vendor_parts.h"
#include "modules/vendor/vendor_view_screen.h"
#include "modules/vendor/vendors_module.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "vendor_screens_support.h"
#include "world.h"

#include <devserver.h>

#include <QLabel>
#include <QScrollArea>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

using vendortests::objectOf;
using vendortests::push;

// The result of find is dereferenced without a check, so id must name a vendor the devserver is
// seeded with. The record is returned by value, so a screen built from it does not hold on to the
// server's store.
boost::json::object vendorOf(testsupport::World& world, const char* id)
{
    return *world.server().store().find(QStringLiteral("VendorForm"), QString::fromLatin1(id));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data fills the rows for the slot it is named after. The World is a local in the tests that use
// one, made before the widgets so that it is ready when they are built.
class TestVendorDetails : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of the first test, so the module is registered before a vendor screen is
    // built.
    void initTestCase() { vendors::registerModule(); }

    // The first column is a piece of JSON, not plain text: "300" with its quotes inside the string
    // is a JSON text, 300 without them a number. The second column is what must follow "Total: "
    // on the card.
    void amounts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // 1500 / 100 = 15, written with one decimal: the amount keeps at least one digit after the
        // point but is not padded to two.
        QTest::newRow("1500") << "1500"
                              << "$15.0";
        QTest::newRow("12345") << "12345"
                               << "$123.45";
        QTest::newRow("5") << "5"
                           << "$0.05";
        QTest::newRow("1000") << "1000"
                              << "$10.0";
        QTest::newRow("0") << "0"
                           << "$0.0";
        // The sign belongs to the number and so stands after the dollar sign: -250 / 100 = -2.5.
        QTest::newRow("negative") << "-250"
                                  << "$-2.5";
        // 12.5 / 100 = 0.125 keeps its third decimal, so the amount is not rounded to whole cents.
        QTest::newRow("real") << "12.5"
                              << "$0.125";
        QTest::newRow("text number") << "\"300\""
                                     << "$3.0";
        // 10000000 / 100 = 100000 is written out in digits, with neither an exponent nor a
        // thousands separator.
        QTest::newRow("ten million cents") << "10000000"
                                           << "$100000.0";
        // A text that is no number leaves the dollar sign standing alone, the same result as null
        // in the next row.
        QTest::newRow("text") << "\"abc\""
                              << "$";
        QTest::newRow("null") << "null"
                              << "$";
    }
    // The card is built from an object in memory, so the world runs without a user and without a
    // server. It is declared before the card and therefore outlives it.
    void amounts()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        testsupport::World world({.user = {}, .server = false});
        // The value is spliced in unquoted, so the row decides the JSON type: 1500 gives
        // {"total":1500} and the row "text number" gives {"total":"300"}.
        InvoiceCard card(objectOf(QStringLiteral(R"({"total":%1})").arg(value).toStdString()));
        QCOMPARE(card.shown("Total"), QStringLiteral("Total: ") + shown);
    }

    // The card: amounts divided by 100, the total in bold, the files mark, "#" alone without a number.
    void invoiceCard()
    {
        testsupport::World world({.user = {}, .server = false});
        InvoiceCard card(objectOf(R"({"invoice_number":"INV-9","invoice_date":"2024-05-07","total_before_tax":12000,"tax":1500,
                                      "shipping":1000,"total":12345,"files":["a.png"],"created_at":"2024-05-07T14:30:00.000000Z"})"));
        QCOMPARE(card.shown("number"), QStringLiteral("#INV-9"));
        QCOMPARE(card.shown("date"), QStringLiteral("Date: 2024-05-07"));
        QCOMPARE(card.shown("Tax"), QStringLiteral("Tax: $15.0"));
        // 12000 / 100 = 120, again with a single decimal, while the total of 12345 needs two.
        QCOMPARE(card.shown("Total Before Tax"), QStringLiteral("Total Before Tax: $120.0"));
        QCOMPARE(card.shown("Shipping"), QStringLiteral("Shipping: $10.0"));
        QCOMPARE(card.shown("Total"), QStringLiteral("Total: $123.45"));
        QCOMPARE(card.findChild<QLabel*>("Total")->font().weight(), QFont::Bold);
        QVERIFY(card.hasFiles());
        QCOMPARE(card.shown("created"), QStringLiteral("Created: Tuesday, May 07, 2024 02:30 PM"));
        // The object has no updated_at, so the label stays and nothing follows it.
        QCOMPARE(card.shown("updated"), QStringLiteral("Updated: "));

        // With no key but an empty files list, the card must still build: missing amounts read
        // like null, and an empty list counts as having no files.
        InvoiceCard bare(objectOf(R"({"files":[]})"));
        QCOMPARE(bare.shown("number"), QStringLiteral("#"));
        QCOMPARE(bare.shown("Tax"), QStringLiteral("Tax: $"));
        QVERIFY(!bare.hasFiles());
        QVERIFY(bare.findChild<QLabel*>("filesNo"));
    }

    // The shown text is the wall-clock time as it is written in the input. No row depends on the
    // time zone of the machine that runs the test.
    void timestamps_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en, UTC mark kept as written") << "en"
                                                      << "2024-05-07T14:30:00.000000Z"
                                                      << "Tuesday, May 07, 2024 02:30 PM";
        // The offset is not applied: 09:05 at +03:00 stays 09:05 AM and does not become 06:05.
        QTest::newRow("en, morning, offset") << "en"
                                             << "2024-12-01T09:05:00+03:00"
                                             << "Sunday, December 01, 2024 09:05 AM";
        // A space instead of the T is accepted too, and midnight is hour 12 of the morning in the
        // twelve-hour clock.
        QTest::newRow("en, space") << "en"
                                   << "2024-05-07 00:00:00"
                                   << "Tuesday, May 07, 2024 12:00 AM";
        // Input that cannot be read as a date gives an empty text, not the input itself.
        QTest::newRow("en, not a date") << "en"
                                        << "yesterday"
                                        << "";
        QTest::newRow("en, empty") << "en"
                                   << ""
                                   << "";
    }
    void timestamps()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // formatTimestamp takes no locale, so the language has to be set as the default before the
        // call.
        intl::setDefaultLocale(locale);
        QCOMPARE(InvoiceCard::formatTimestamp(text), shown);
    }

    // Arabic: day, month and the afternoon mark in Arabic.
    void timestampArabic()
    {
        const QString before = intl::defaultLocale();
        intl::setDefaultLocale(QStringLiteral("ar"));
        const QString shown = InvoiceCard::formatTimestamp(QStringLiteral("2024-05-07T14:30:00.000000Z"));
        // The default locale is put back before the checks, because a failing QVERIFY2 returns
        // from the function at once and would leave Arabic set for the tests that follow.
        intl::setDefaultLocale(before);
        QVERIFY2(shown.contains(QStringLiteral("الثلاثاء")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("مايو")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("م")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("Tuesday")));
    }

    // The block shows the province's name when the lookup knows the code. In the other cases it
    // falls back to the stored code, or to an empty text when none is stored.
    void province_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<QString>("province");
        QTest::newRow("found") << R"({"country":"CA","prov":"BC"})" << false << "British Columbia";
        QTest::newRow("missing from the lookup") << R"({"country":"CA","prov":"ZZ"})" << false << "ZZ";
        QTest::newRow("no prov") << R"({"country":"CA"})" << false << "";
        // Same address as in "found", so the difference between "British Columbia" and "BC" comes
        // from the failed lookup alone.
        QTest::newRow("lookup fails") << R"({"country":"CA","prov":"BC"})" << true << "BC";
        QTest::newRow("no country") << R"({"prov":"BC","unit":"4"})" << false << "BC";
    }
    void province()
    {
        QFETCH(QString, address);
        QFETCH(bool, lookupFails);
        QFETCH(QString, province);
        testsupport::World world;
        QVERIFY(world.ready());
        // Has to be set before the block is built, since nothing later in the test starts the
        // lookup.
        if (lookupFails)
            world.server().setOverride("api/getProvinces", {.status = 500, .body = "oops"});
        vendors::details::AddressWidget block(objectOf(address.toStdString()));
        // Loading must end after a failed lookup and without a country as well; otherwise those
        // rows would time out here.
        QTRY_VERIFY(!block.isLoading());
        QCOMPARE(block.shown("Province"), province);
        // The country stays the stored code, "CA", and is not turned into a name as the province
        // is.
        QCOMPARE(block.shown("Country"), json::textOr(objectOf(address.toStdString()), "country"));
    }

    // 200: the cards; another status or no answer: "No Invoices" and the rate-limit notice, the vendor stays.
    void invoices_data()
    {
        QTest::addColumn<int>("answer"); // 0: as seeded; else the status, -1: no reply
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("error");
        QTest::newRow("200") << 0 << 3 << false;
        QTest::newRow("300: another status") << 500 << 0 << true;
        QTest::newRow("400: no reply") << -1 << 0 << true;
    }
    // One path through the screen for good and bad answers: push it, wait for its single
    // invoicesShown, then compare cards, notices and vendor data.
    void invoices()
    {
        QFETCH(int, answer);
        QFETCH(int, cards);
        QFETCH(bool, error);
        testsupport::World world;
        QVERIFY(world.ready());
        // The four paths get the same bad answer, so whichever of them the invoice read uses, it
        // cannot succeed. With answer 0 no override is set and the seeded data comes through.
        for (const char* path : {"api/fetchData", "api/isModulesUpdated", "api/getModulesData", "api/getDataForChangedModels"}) {
            if (answer > 0)
                world.server().setOverride(path, {.status = answer, .body = R"({"message":"Server Error"})"});
            else if (answer < 0)
                world.server().setOverride(path, {.closeWithoutReply = -1});
        }
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* details = new VendorDetailsScreen(vendorOf(world, "1"));
        // The spy is attached before the push, so a signal sent while the screen is being pushed
        // is counted too.
        QSignalSpy shown(details, &VendorDetailsScreen::invoicesShown);
        push(root.get(), details);
        // Waits for the failures as well: invoicesShown is also sent when the read fails, and it
        // must come once.
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(details->hasError(), error);
        QCOMPARE(details->invoiceCards().size(), cards);
        // The label may not exist at all when there are cards, so a null pointer counts as not
        // shown. The lookup is repeated on each call, which lets the retry below see a label made
        // later.
        const auto emptyShown = [details] {
            const auto* none = details->findChild<QLabel*>("noInvoices");
            return none != nullptr && none->isVisibleTo(details);
        };
        QTRY_COMPARE(emptyShown(), cards == 0);
        const auto* notice = details->findChild<QWidget*>("rateLimitDialog");
        QCOMPARE(notice != nullptr && notice->isVisibleTo(details), error);
        // The vendor came in through the constructor, so its fields do not depend on the invoice
        // read.
        QCOMPARE(details->shown("Business Name"), QStringLiteral("Cable Supply Co."));
        if (answer == 0) // this vendor's invoices only, in the server's order
            QCOMPARE(details->invoiceCards().last()->shown("number"), QStringLiteral("#INV-1001"));
    }

    // The first read answers last (the reload after a new invoice answered first): its invoices never
    // replace the newer ones.
    void olderReadAnsweringLastIsDropped()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // These paths fail in this test, so the invoices have to come from api/fetchData, whose
        // answers are controlled below.
        for (const char* path : {"api/isModulesUpdated", "api/getModulesData", "api/getDataForChangedModels"})
            world.server().setOverride(path, {.status = 500});
        world.server().setOverride("api/fetchData", {.body = R"({"data":{"data":[{"id":1,"invoice_number":"INV-OLD"}]}})", .delay = 400ms});
        const testsupport::RepliesSeen replies(world.server());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* details = new VendorDetailsScreen(vendorOf(world, "1"));
        push(root.get(), details);
        // The first request must have reached the server before the override is swapped. Swapped
        // earlier, that read could get INV-NEW and there would be no old answer left to drop.
        QTRY_COMPARE(world.server().requestsTo("api/fetchData").size(), 1);
        world.server().setOverride("api/fetchData", {.body = R"({"data":{"data":[{"id":2,"invoice_number":"INV-NEW"}]}})"});
        // Runs the event loop until the second read is done. It has no delay, so it finishes while
        // the first one is still held back for its 400 ms.
        QCoro::waitFor(details->fetchData());
        QCOMPARE(details->invoiceCards().size(), 1);
        QCOMPARE(details->invoiceCards().at(0)->shown("number"), QStringLiteral("#INV-NEW"));
        // Without this wait the last two checks would pass simply because the old answer had not
        // arrived yet.
        QVERIFY(replies.allAnswered("api/fetchData", 2)); // the first, late answer too
        QCOMPARE(details->invoiceCards().size(), 1);
        QCOMPARE(details->invoiceCards().at(0)->shown("number"), QStringLiteral("#INV-NEW"));
    }

    // Extra blocks in list order; a vendor without them shows both "No More …" boxes; absent keys too.
    void extraBlocks()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The screens here are never pushed: the blocks are made from the vendor object in the
        // constructor, so they can be counted straight away.
        VendorDetailsScreen with(vendorOf(world, "1"));
        QCOMPARE(with.findChildren<vendors::details::ContactPersonWidget*>().size(), 2);
        QCOMPARE(with.findChildren<vendors::details::AddressWidget*>().size(), 3);
        QVERIFY(!with.findChild<QLabel*>("noContacts"));
        const auto contacts = with.findChildren<vendors::details::ContactPersonWidget*>();
        QCOMPARE(contacts[0]->findChild<QLabel*>("Name")->text(), QStringLiteral("Dana Reyes"));
        QCOMPARE(contacts[1]->findChild<QLabel*>("Email")->text(), QString()); // no e-mail: an empty box
        QCOMPARE(with.shown("Province"), QStringLiteral("ON"));                // the main address as stored

        // QVERIFY returns when the label is missing, so the text checks after it do not touch a
        // null pointer.
        for (const char* id : {"2", "3"}) {
            VendorDetailsScreen without(vendorOf(world, id));
            QVERIFY(without.findChild<QLabel*>("noContacts"));
            QCOMPARE(without.findChild<QLabel*>("noContacts")->text(), QStringLiteral("No More Contact Information"));
            QCOMPARE(without.findChild<QLabel*>("noAddresses")->text(), QStringLiteral("No More Address Information"));
            // The main address is not an AddressWidget, which is why the count is zero here and
            // three above.
            QCOMPARE(without.findChildren<vendors::details::AddressWidget*>().size(), 0);
        }
        VendorDetailsScreen noPhone(vendorOf(world, "4"));
        QCOMPARE(noPhone.shown("Phone"), QString());
    }

    // The add button opens the new-invoice form; a tap on a card the edit form of that invoice.
    void openForms()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        root->setHome(new VendorViewScreen);
        auto* details = new VendorDetailsScreen(vendorOf(world, "1"));
        push(root.get(), details);
        QTRY_COMPARE(details->invoiceCards().size(), 3);
        // The click goes to the card's parent widget, which is the one that reacts to the tap, not
        // to the card itself.
        QTest::mouseClick(static_cast<QWidget*>(details->invoiceCards()[1]->parentWidget()), Qt::LeftButton);
        QTRY_COMPARE(root->navigator()->topScreen()->objectName(), QStringLiteral("VendorInvoiceEditScreen"));
        root->navigator()->pop();
        // The details have to be on top again before the add button is clicked, or the click would
        // land on a covered screen.
        QTRY_VERIFY(root->navigator()->topScreen() == details);
        QTest::mouseClick(details->addInvoiceButton(), Qt::LeftButton);
        QTRY_COMPARE(root->navigator()->topScreen()->objectName(), QStringLiteral("VendorInvoiceCreateScreen"));
    }

    // Two vendors in two languages make four rows; vendor 1 has further contacts, addresses and
    // invoices, vendor 2 shows the "No More …" boxes. The row name, such as vendor-1-ar, matches
    // the end of the picture's name.
    void pictures_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("locale");
        for (const char* vendor : {"1", "2"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("vendor-%s-%s", vendor, locale) << vendor << locale;
    }
    void pictures()
    {
        QFETCH(QString, vendor);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 1000), locale);
        root->setHome(new VendorViewScreen);
        auto* details = new VendorDetailsScreen(vendorOf(world, vendor.toLatin1().constData()));
        QSignalSpy shown(details, &VendorDetailsScreen::invoicesShown);
        push(root.get(), details);
        // Pictures taken before the invoices are in would differ from run to run.
        QTRY_COMPARE(shown.count(), 1);
        testsupport::settle(200);
        QUENRIDGE_VERIFY_PICTURE(root.get(), QStringLiteral("vendor-details-%1-%2").arg(vendor, locale),
                                 details->findChild<QLabel*>("Business Name"), details->findChild<QLabel*>("Business Name"));
        // The whole column, invoices included.
        auto* content = details->findChild<QWidget*>("VendorDetailsScreenContent");
        QVERIFY(content);
        // In a scroll area the parent of the content is the viewport and the grandparent the area
        // itself. Raising the area's minimum height to the content's makes the column fit without
        // scrolling.
        content->parentWidget()->parentWidget()->setMinimumHeight(content->sizeHint().height());
        // The extra 120 pixels leave room for what the window shows outside the content: a content
        // of 1500 gives a window of 1620.
        root->resize(800, content->sizeHint().height() + 120);
        testsupport::settle(200);
        QVERIFY(testsupport::hasContent(testsupport::capture(root.get(), QStringLiteral("vendor-details-full-%1-%2").arg(vendor, locale))));
        // Checked in both languages, since a text that fits in one may be cut off in the other.
        QVERIFY(testsupport::clippedTexts(content).isEmpty());
    }
};

// The moc file is included after this line because the Q_OBJECT class is defined in this .cpp and
// not in a header.
QUENRIDGE_TEST_MAIN(TestVendorDetails)
#include "tst_vendor_details.moc"
