// The vendor invoice forms against the devserver: the bodies they send, the amount checks, the date
// forms, the uploads of picked files, what every failure keeps, and pictures of both forms and the
// attachment sheet.
#include "test_main.h"
#include "Api/crud_api.h"
#include "core/clock.h"
#include "core/json.h"
#include "modules/vendor/vendor_invoice_forms.h"
#include "modules/vendor/vendors_module.h"
#include "shared/list/entity_parts.h"
#include "shared/pictures/picture_loader.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/formFields/custom_text_form_field.h"

#include "screenshot.h"
#include "vendor_screens_support.h"
#include "world.h"

#include <devserver.h>

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

using vendortests::objectOf;
using vendortests::push;

// A file under the world's scratch folder, in a subfolder, so that its path holds "/".
QString makeFile(testsupport::World& world, const QString& name, const QByteArray& bytes = "bytes")
{
    // QFile creates no missing folders, so the folder has to exist before the file is opened.
    // mkpath also succeeds when it is already there, so a test can make several files.
    QDir(world.root()).mkpath(QStringLiteral("picked"));
    const QString path = world.root() + QStringLiteral("/picked/") + name;
    QFile file(path);
    // WriteOnly empties a file of the same name. The QFile closes and flushes as it goes out of
    // scope, so the caller gets the path of a complete file.
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Writes a real picture of one plain colour, 120 by 160 pixels. QImage::save picks the format from
// the name's ending, so the name must end in one it can write, such as ".png" or ".jpg".
QString makeImage(testsupport::World& world, const QString& name, const QColor& color)
{
    QDir(world.root()).mkpath(QStringLiteral("picked"));
    const QString path = world.root() + QStringLiteral("/picked/") + name;
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(color);
    image.save(path);
    return path;
}

// Parses the newest request sent to the path. With no request it gives an empty object, so a
// missing key makes at() throw; a test that only checks that a key is absent must first check that
// the body isn't empty.
boost::json::object lastBody(testsupport::World& world, const QString& path)
{
    const auto sent = world.server().requestsTo(path);
    return sent.isEmpty() ? boost::json::object() : sent.last().json()->as_object();
}

// The bar belongs to the root and not to the form, so its text can still be read after the form
// has closed and been deleted.
QString shownBar(ui::Root* root)
{
    return root->messageBar()->currentText();
}

} // namespace

// Qt Test calls the private slots one by one; a slot ending in "_data" fills the rows for the slot
// of the same name without that ending. Tests that show a form declare their World before the
// root, and locals die in reverse order, so the root and its screens go while the server is still
// there. Keep that order in new tests.
class TestVendorInvoiceForms : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase() { vendors::registerModule(); }
    // Runs after every test and after every data row, also when a check failed and the test
    // returned early, so a fixed time doesn't leak into the next one.
    void cleanup() { Clock::setNow(std::nullopt); }

    // Each row pairs the typed text with the expected message; an empty message means the amount
    // is accepted.
    void amountChecks_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("decimal") << "12.5"
                                 << "Please enter a valid number";
        // The value is whole, but the text has a decimal point: the check goes by how the amount
        // is written, so "15.0" fails where "15" would be a plain integer.
        QTest::newRow("whole as decimal") << "15.0"
                                          << "Please enter a valid number";
        // This text does parse as an integer, which is why it gets a message of its own and not
        // the one for unreadable numbers.
        QTest::newRow("negative") << "-3"
                                  << "Number must be positive";
        // Despite the wording "must be positive", zero passes. The create form depends on that, as
        // its untouched amounts are "0".
        QTest::newRow("zero") << "0"
                              << "";
        // Spaces around the number are tolerated; a space between digits, as in "1 2" below, is
        // not.
        QTest::newRow("between spaces") << " 7 "
                                        << "";
        // A hexadecimal prefix is accepted, so the check allows more than decimal digits.
        QTest::newRow("hexadecimal") << "0x1F"
                                     << "";
        QTest::newRow("plus sign") << "+12"
                                   << "";
        QTest::newRow("empty") << ""
                               << "This field is required";
        QTest::newRow("letters") << "abc"
                                 << "Please enter a valid number";
        QTest::newRow("inner space") << "1 2"
                                     << "Please enter a valid number";
        // Twenty nines are more than the largest unsigned 64-bit integer, 18446744073709551615, so
        // the text is all digits and still no readable number.
        QTest::newRow("too large") << "99999999999999999999"
                                   << "Please enter a valid number";
    }
    void amountChecks()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        // checkAmount gives no value for a good amount. value_or turns that into an empty string,
        // which matches the empty message in the table.
        QCOMPARE(VendorInvoiceFormScreen::checkAmount(amount).value_or(QString()), message);
    }

    void dates()
    {
        QCOMPARE(VendorInvoiceFormScreen::dateText(QDate(2024, 5, 7)), QStringLiteral("07-05-2024"));
        // The day-first text is turned round into year, month, day, with the time fixed at
        // midnight and no zone mark.
        QCOMPARE(VendorInvoiceFormScreen::isoDate(QStringLiteral("07-05-2024")), QStringLiteral("2024-05-07T00:00:00.000"));
        QCOMPARE(VendorInvoiceFormScreen::dateText(QDate(2101, 1, 1)), QStringLiteral("01-01-2101"));
        // February 2024 has 29 days, so the text has the right shape but names no day. The result
        // is an empty string, not a date moved on into March.
        QCOMPARE(VendorInvoiceFormScreen::isoDate(QStringLiteral("31-02-2024")), QString());
    }

    // Untouched: "0" everywhere, today's date, no files; stored: the list refreshes, then the form closes.
    void untouchedCreate()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Fixed before the form is built, so that its first date is known. The time of 10:15 is
        // deliberately not midnight: the body checked below has to carry 00:00:00.
        Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 15)));
        auto root = testsupport::makeRoot(QSize(800, 900));
        int refreshed = 0;
        // The form awaits this callback once the invoice is stored. It counts its runs, so the
        // test can tell one reload from none or two.
        auto* form = new VendorInvoiceCreateScreen(QStringLiteral("12"), [&refreshed]() -> QCoro::Task<> {
            ++refreshed;
            co_return;
        });
        // QPointer turns null when the form is deleted, which is how the test sees that it closed.
        // After that the raw pointer must not be used.
        QPointer<VendorInvoiceCreateScreen> guard(form);
        push(root.get(), form);
        QCOMPARE(form->date(), QStringLiteral("07-05-2024"));
        QCOMPARE(form->dateField()->text(), QStringLiteral("07-05-2024"));
        form->sendButton()->button()->click();
        // The save runs through the event loop, so the click returns before the reply is in.
        // QTRY_VERIFY keeps the loop going until the form is gone or the time runs out.
        QTRY_VERIFY(!guard);
        QCOMPARE(world.server().requestsTo("api/addNote").size(), 1);
        // Compared as bytes, so the order of the keys counts too. The amounts go out as texts,
        // "0", not as numbers, and the file list is present even when empty.
        QCOMPARE(world.server().requestsTo("api/addNote").first().body,
                 QByteArray(R"({"model":"VendorInvoices","vendor_id":"12","invoice_number":"0","invoice_date":"2024-05-07T00:00:00.000",)"
                            R"("tax":"0","total_before_tax":"0","shipping":"0","total":"0","files":[]})"));
        QCOMPARE(refreshed, 1);
        QCOMPARE(shownBar(root.get()), QStringLiteral("Created successfully"));
        // The cached first page of the vendor's invoices was brought up to date.
        QVERIFY(!world.server().requestsTo("api/getDataForChangedModels").isEmpty() ||
                !world.server().requestsTo("api/getModulesData").isEmpty() || !world.server().requestsTo("api/isModulesUpdated").isEmpty());
    }

    // The date field opens the shared picker from the keyboard, on today whatever the field shows, over
    // 2000..2101; a dismissed picker keeps the date, a pick replaces it.
    void datePicker_data()
    {
        // The edit row stores a day other than the fixed clock's. Only that difference shows that
        // the picker starts on today and not on the field's date.
        QTest::addColumn<bool>("edit");
        QTest::newRow("create") << false;
        QTest::newRow("edit, stored date") << true;
    }
    void datePicker()
    {
        QFETCH(bool, edit);
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 15)));
        // A failing QVERIFY or QCOMPARE returns from the test at once; the guard gives the clock
        // back on every way out.
        const auto clockBack = qScopeGuard([] { Clock::setNow(std::nullopt); });
        auto root = testsupport::makeRoot(QSize(800, 900));
        VendorInvoiceFormScreen* form = nullptr;
        if (edit)
            form = new VendorInvoiceEditScreen(QStringLiteral("1"),
                                               objectOf(R"({"id":1,"invoice_date":"2023-01-15T00:00:00.000000Z","files":[]})"));
        else
            form = new VendorInvoiceCreateScreen(QStringLiteral("1"), {});
        push(root.get(), form);
        const QString before = form->date();
        QCOMPARE(before, edit ? QStringLiteral("15-01-2023") : QStringLiteral("07-05-2024"));
        // Opens the picker with the space key and returns its calendar, or null when no popup
        // appears in time. It waits with qWaitFor because the QTRY macros use a plain return,
        // which a lambda with a result can't have.
        const auto open = [&]() -> QCalendarWidget* {
            form->dateField()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(form->dateField(), Qt::Key_Space);
            if (!QTest::qWaitFor([&] { return root->navigator()->topPopup() != nullptr; }))
                return nullptr;
            QWidget* popup = root->navigator()->topPopup();
            // The popup may be the calendar itself or a widget that holds it; both cases are
            // covered, so the test doesn't depend on how the popup is wrapped.
            auto* calendar = qobject_cast<QCalendarWidget*>(popup);
            return calendar ? calendar : popup->findChild<QCalendarWidget*>();
        };
        QCalendarWidget* calendar = open();
        QVERIFY(calendar);
        QCOMPARE(calendar->objectName(), QStringLiteral("datePicker"));
        QVERIFY(!calendar->accessibleName().isEmpty());
        // In the edit row the field shows 15-01-2023, yet the calendar starts on the clock's day,
        // 7 May 2024.
        QCOMPARE(calendar->selectedDate(), QDate(2024, 5, 7));
        QCOMPARE(calendar->minimumDate(), VendorInvoiceFormScreen::firstPickable());
        QCOMPARE(calendar->maximumDate(), VendorInvoiceFormScreen::lastPickable());
        // Closed without a value, which stands for a dismissed picker. The field must then read as
        // it did before.
        QVERIFY(ui::closePopup(calendar));
        // Waits until the popup has left the navigator; otherwise the next call of open could find
        // the old one and return its calendar.
        QTRY_VERIFY(!root->navigator()->topPopup());
        QCOMPARE(form->dateField()->text(), before);

        calendar = open();
        QVERIFY(calendar);
        // Passing a date as the popup's result is what a pick does. It reaches the field through
        // the event loop, hence the waiting compare that follows.
        QVERIFY(ui::closePopup(calendar, QDate(2024, 6, 1)));
        QTRY_COMPARE(form->dateField()->text(), QStringLiteral("01-06-2024"));
        QCOMPARE(form->date(), QStringLiteral("01-06-2024"));
    }

    // A failed check: "Not created", the messages under the fields, nothing sent.
    void checksBlock()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorInvoiceCreateScreen(QStringLiteral("1"), {});
        push(root.get(), form);
        // Three fields fail, each for another reason: a decimal, a negative number and an empty
        // text. Shipping keeps its "0" and has to stay without a message, so the errors land only
        // where they belong.
        form->taxField()->setText(QStringLiteral("12.5"));
        form->totalField()->setText(QStringLiteral("-3"));
        form->invoiceNumberField()->setText(QString());
        form->sendButton()->button()->click();
        // Gives a wrongly started request time to arrive. Without the wait, the check that nothing
        // was sent could pass too early.
        testsupport::settle(50);
        QCOMPARE(form->taxField()->errorText(), QStringLiteral("Please enter a valid number"));
        QCOMPARE(form->totalField()->errorText(), QStringLiteral("Number must be positive"));
        QCOMPARE(form->invoiceNumberField()->errorText(), QStringLiteral("This field is required"));
        QCOMPARE(form->shippingField()->errorText(), QString());
        QCOMPARE(shownBar(root.get()), QStringLiteral("Not created"));
        QVERIFY(world.server().requestsTo("api/addNote").isEmpty());
    }

    // Three picked files, one deleted before "Create": two uploads under the names after the last "/",
    // and their stored paths sent; a chosen date is sent at midnight.
    void uploadsPickedFiles()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorInvoiceCreateScreen(QStringLiteral("1"), {});
        QPointer<VendorInvoiceCreateScreen> guard(form);
        push(root.get(), form);
        const QString first = makeFile(world, QStringLiteral("quote.pdf"));
        const QString second = makeFile(world, QStringLiteral("gone.txt"));
        const QString third = makeImage(world, QStringLiteral("receipt.png"), Qt::darkCyan);
        // The form keeps the picked paths in the order given, and the uploads and the sent list
        // follow that order.
        form->appendFiles({first, second, third});
        QCOMPARE(form->files(), (QStringList{first, second, third}));
        // Removed after the form took the path, so only the save can notice. A missing file is
        // left out and the save goes on with the other two.
        QVERIFY(QFile::remove(second));
        // Sets the date directly, without the picker. The field and the sent body must both
        // follow: "07-05-2024" on screen, "2024-05-07T00:00:00.000" in the request.
        form->setDate(QDate(2024, 5, 7));
        QCOMPARE(form->dateField()->text(), QStringLiteral("07-05-2024"));
        form->invoiceNumberField()->setText(QStringLiteral("INV-77"));
        form->taxField()->setText(QStringLiteral("1500"));
        form->sendButton()->button()->click();
        QTRY_VERIFY(!guard);

        const auto uploads = world.server().requestsTo("api/upload-file");
        QCOMPARE(uploads.size(), 2);
        QVERIFY(uploads[0].body.contains(R"(filename="quote.pdf")"));
        QVERIFY(uploads[1].body.contains(R"(filename="receipt.png")"));
        // Only the bare file name may leave the machine; the local folder must not turn up
        // anywhere in the upload.
        QVERIFY(!uploads[0].body.contains(world.root().toUtf8()));
        const auto body = lastBody(world, "api/addNote");
        QCOMPARE(json::textOf(body.at("invoice_date")), QStringLiteral("2024-05-07T00:00:00.000"));
        QCOMPARE(json::textOf(body.at("tax")), QStringLiteral("1500"));
        // A reference into body, which is a local copy of the parsed request and so outlives the
        // checks below.
        const auto& files = body.at("files").as_array();
        QCOMPARE(files.size(), std::size_t(2));
        // The server decides on the stored path, so only its ending is compared.
        QVERIFY(json::textOf(files[0]).endsWith(QStringLiteral("quote.pdf")));
        QVERIFY(json::textOf(files[1]).endsWith(QStringLiteral("receipt.png")));
        // The stored invoice is the vendor's.
        const auto& stored = world.server().store().records("VendorInvoices");
        // The test takes the last record as the one just added.
        QCOMPARE(json::textOf(stored.back().as_object().at("vendor_id")), QStringLiteral("1"));
    }

    // Every failure keeps the form with its input and says "Not created"; a failed upload sends no invoice.
    void failuresKeepTheForm_data()
    {
        // The endpoint that is made to fail. The forms upload first and send the invoice after, so
        // the last column is true just for the rows where addNote itself fails.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status"); // -1: the connection closes without a reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("invoiceSent");
        QTest::newRow("upload 500") << "api/upload-file" << 500 << QByteArray("Server Error") << false;
        QTest::newRow("upload, no connection") << "api/upload-file" << -1 << QByteArray() << false;
        // Status 200 alone is not enough: the reply is valid JSON, but a number where a stored
        // path is needed, so the upload counts as failed.
        QTest::newRow("upload, unreadable reply") << "api/upload-file" << 200 << QByteArray("42") << false;
        // Here the reply is a JSON text, but an empty one. Taken as a path it would put a nameless
        // file on the invoice, so it fails too.
        QTest::newRow("upload, empty path") << "api/upload-file" << 200 << QByteArray(R"("")") << false;
        // The upload goes through in this row and the server turns down the invoice itself, so one
        // request to addNote is expected.
        QTest::newRow("addNote refused") << "api/addNote" << 422 << QByteArray(R"({"message":"The tax is invalid."})") << true;
        QTest::newRow("addNote, no connection") << "api/addNote" << -1 << QByteArray() << true;
    }
    void failuresKeepTheForm()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, invoiceSent);
        testsupport::World world;
        QVERIFY(world.ready());
        // A negative status is only this table's mark for a dropped connection and must not reach
        // the server as a status.
        if (status < 0)
            world.server().setOverride(path, {.closeWithoutReply = -1});
        else
            world.server().setOverride(path, {.status = status, .body = body});
        auto root = testsupport::makeRoot(QSize(800, 900));
        int refreshed = 0;
        auto* form = new VendorInvoiceCreateScreen(QStringLiteral("1"), [&refreshed]() -> QCoro::Task<> {
            ++refreshed;
            co_return;
        });
        QPointer<VendorInvoiceCreateScreen> guard(form);
        push(root.get(), form);
        const QString file = makeFile(world, QStringLiteral("quote.pdf"));
        form->appendFiles({file});
        form->invoiceNumberField()->setText(QStringLiteral("INV-5"));
        form->totalField()->setText(QStringLiteral("250"));
        // Set up before the click, so that the signal can't be missed however fast the save ends.
        QSignalSpy ended(form, &VendorInvoiceFormScreen::saveEnded);
        form->sendButton()->button()->click();
        // A failed save doesn't close the form, so the test waits for the signal instead of for
        // the form's end.
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(guard);
        QCOMPARE(root->navigator()->topScreen(), form);
        QCOMPARE(shownBar(root.get()), QStringLiteral("Not created"));
        QCOMPARE(form->invoiceNumberField()->text(), QStringLiteral("INV-5"));
        QCOMPARE(form->totalField()->text(), QStringLiteral("250"));
        QCOMPARE(form->files(), QStringList{file});
        QVERIFY(!form->isSaving());
        // The column tells whether an invoice request is expected, and isEmpty tells the opposite,
        // hence the negation.
        QCOMPARE(world.server().requestsTo("api/addNote").isEmpty(), !invoiceSent);
        // The vendor's list is reloaded only after a stored invoice, so no failure may run the
        // callback.
        QCOMPARE(refreshed, 0);

        // Once the server answers again, the same form stores the invoice.
        world.server().clearOverrides();
        // The form is pressed again without any new input: this works only if the failed save left
        // it ready and kept its fields and files.
        form->sendButton()->button()->click();
        QTRY_VERIFY(!guard);
        // One run in total, from the second save.
        QCOMPARE(refreshed, 1);
    }

    // The upload hangs and the user cancels it in the progress dialog: the form stays with its input and
    // says so; the next save uploads the file and stores the invoice.
    void cancelledUploadKeepsTheForm()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorInvoiceCreateScreen(QStringLiteral("1"), []() -> QCoro::Task<> { co_return; });
        QPointer<VendorInvoiceCreateScreen> guard(form);
        push(root.get(), form);
        // 48 << 20 is 50331648 bytes, or 48 MiB. A small file would fit into the buffers of the
        // connection and count as sent even though the server reads nothing; this one has to
        // stall.
        const QString file = makeFile(world, QStringLiteral("big.pdf"), QByteArray(48 << 20, 'v')); // larger than the buffers
        form->appendFiles({file});
        form->invoiceNumberField()->setText(QStringLiteral("INV-6"));
        form->totalField()->setText(QStringLiteral("250"));
        QSignalSpy ended(form, &VendorInvoiceFormScreen::saveEnded);
        // Must come before the click, or the upload could finish before there is anything to
        // cancel.
        world.server().stopReading();
        form->sendButton()->button()->click();
        QWidget* dialog = nullptr;
        // The assignment inside the check is meant: each try searches again, and dialog ends up
        // holding the widget once it is there.
        QTRY_VERIFY((dialog = root->findChild<QWidget*>("uploadingDialog")));
        // Lets the upload get under way, so that the cancel hits a running transfer.
        testsupport::settle(100);
        dialog->findChild<QPushButton*>("cancelUpload")->click();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), false);
        // Builds the outcome of a cancelled write and asks the shared function for its text, so
        // the test follows the wording used for stopped writes and doesn't repeat it.
        WriteOutcome cancelled = WriteOutcome::notReachedFor({});
        cancelled.cancelled = true;
        QCOMPARE(shownBar(root.get()), writes::stoppedText(cancelled));
        QVERIFY(!root->findChild<QWidget*>("uploadingDialog"));
        QCOMPARE(root->navigator()->topScreen(), form);
        QCOMPARE(form->invoiceNumberField()->text(), QStringLiteral("INV-6"));
        QCOMPARE(form->files(), QStringList{file});
        // The cancel ends the whole save, not just the upload: no invoice without its file may be
        // sent.
        QVERIFY(world.server().requestsTo("api/addNote").isEmpty());

        world.server().resumeReading();
        testsupport::settle(100); // the client hears of the connections the server dropped
        form->sendButton()->button()->click();
        // The full 48 MiB now travel to the server, which can take longer than the usual five
        // seconds of the QTRY macros.
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 30'000);
        // Only the second upload counts as a request; the cancelled one never arrived whole.
        QCOMPARE(world.server().requestsTo("api/upload-file").size(), 1);
        QCOMPARE(world.server().requestsTo("api/addNote").size(), 1);
    }

    // The edit form: the stored values, whole amounts; a stored path is never looked up on disk, even
    // when a local file has that name; a new pick is uploaded and sent beside the kept paths.
    void editSendsKeptAndNew()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // This file really exists, and its path is then put on the invoice as a stored one. A form
        // that told new files from stored ones by looking on disk would upload it by mistake.
        const QString local = makeFile(world, QStringLiteral("already-stored.pdf"));
        // The date has no time part and "total" is absent, to show that the form reads the short
        // date and fills the missing amount with "0".
        auto invoice = objectOf(R"({"id":1,"vendor_id":1,"invoice_number":"INV-1001","invoice_date":"2024-05-07","total_before_tax":12000,
                                    "tax":1500,"shipping":1000,"files":["vendors/invoice-1001.pdf"]})");
        invoice["files"].as_array().push_back(json::toJson(local));
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorInvoiceEditScreen(QStringLiteral("1"), invoice);
        QPointer<VendorInvoiceEditScreen> guard(form);
        push(root.get(), form);
        QCOMPARE(form->invoiceNumberField()->text(), QStringLiteral("INV-1001"));
        QCOMPARE(form->date(), QStringLiteral("07-05-2024"));
        QCOMPARE(form->taxField()->text(), QStringLiteral("1500"));
        QCOMPARE(form->totalBeforeTaxField()->text(), QStringLiteral("12000"));
        QCOMPARE(form->totalField()->text(), QStringLiteral("0"));
        QCOMPARE(form->files().size(), 2);

        const QString picked = makeFile(world, QStringLiteral("credit-note.pdf"));
        form->appendFiles({picked});
        form->taxField()->setText(QStringLiteral("1600"));
        form->sendButton()->button()->click();
        QTRY_VERIFY(!guard);
        const auto uploads = world.server().requestsTo("api/upload-file");
        // One upload for three entries: just the file added in the form counts as new.
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads[0].body.contains(R"(filename="credit-note.pdf")"));
        const auto body = lastBody(world, "api/editNote");
        QCOMPARE(json::textOf(body.at("id")), QStringLiteral("1"));
        // The invoice held a vendor_id, but an edit names the invoice by its id alone and doesn't
        // send the vendor.
        QVERIFY(!body.contains("vendor_id"));
        const auto& files = body.at("files").as_array();
        QCOMPARE(files.size(), std::size_t(3));
        // Kept paths come first, unchanged and in their old order; the new upload follows at the
        // end.
        QCOMPARE(json::textOf(files[0]), QStringLiteral("vendors/invoice-1001.pdf"));
        QCOMPARE(json::textOf(files[1]), local);
        QVERIFY(json::textOf(files[2]).endsWith(QStringLiteral("credit-note.pdf")));
        QCOMPARE(shownBar(root.get()), QStringLiteral("Updated successfully"));
        // Read from the server's store, so the test sees that the change was saved and not merely
        // sent.
        const auto* stored = world.server().store().find("VendorInvoices", "1");
        QCOMPARE(json::textOf(stored->at("tax")), QStringLiteral("1600"));
    }

    // A stored picture comes from the storage address only: when that fails, a stored path naming a
    // local file or a share is never opened, while a picture picked in the form shows from disk.
    void storedPicturesNeverOpenLocally_data()
    {
        QTest::addColumn<bool>("share");
        QTest::newRow("local file") << false;
        QTest::newRow("share") << true;
    }
    void storedPicturesNeverOpenLocally()
    {
        QFETCH(bool, share);
        testsupport::World world;
        QVERIFY(world.ready());
        const QString local = makeImage(world, QStringLiteral("on-disk.png"), Qt::darkCyan);
        // The share row puts a host and share name in front of the same path. A path starting with
        // two slashes is a network share on Windows, so opening it would reach out to that host.
        const QString stored = share ? QStringLiteral("//127.0.0.1/share") + local : local;
        auto invoice = objectOf(R"({"id":4,"vendor_id":1,"invoice_number":"INV-4","files":[]})");
        invoice["files"].as_array().push_back(json::toJson(stored));
        auto& loader = pictures::Loader::shared();
        // Empties the loader, so that a picture kept from an earlier test can't stand in for a
        // fetch or a decode here.
        loader.clear();
        // The loader is shared by the whole process and its counters run on, so the test notes
        // where they stand and compares differences.
        const int fetches = loader.fetchCount();
        const int decodes = loader.decodeCount();
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorInvoiceEditScreen(QStringLiteral("4"), invoice);
        push(root.get(), form);
        form->appendFiles({makeImage(world, QStringLiteral("picked.png"), Qt::darkYellow)});
        // In the order of the form's files: the stored picture at 0, the picked one at 1.
        const auto previews = form->findChildren<QLabel*>("imagePreview");
        QCOMPARE(previews.size(), 2);
        QTRY_VERIFY(!previews[1]->pixmap().isNull()); // the picked one, from disk
        QCOMPARE(loader.fetchCount() - fetches, 1);   // the stored one: its storage address, answered 404
        // Nothing signals that a picture will not come, so the test waits a while before it trusts
        // the empty preview.
        testsupport::settle(200);
        QVERIFY(previews[0]->pixmap().isNull());
        // One decode for two entries: the picked picture. A second would mean that the stored path
        // had been opened, as its fetch brought no picture.
        QCOMPARE(loader.decodeCount() - decodes, 1);
    }

    // What the date field shows is what the edit sends: a stored date it reads shows its day and goes
    // back as stored; one it cannot read leaves the hint and goes back unchanged; a picked day, today
    // and the stored day included, is sent at midnight.
    void editDateSentAsShown_data()
    {
        QTest::addColumn<QByteArray>("invoice");
        QTest::addColumn<bool>("pickToday");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("sent"); // JSON; empty: no "invoice_date" sent
        // The stored text has a clock time and a zone mark that the field doesn't show; both must
        // go back unchanged, not rounded to midnight.
        QTest::newRow("readable") << QByteArray(R"({"id":1,"invoice_number":"INV-1","invoice_date":"2024-05-07T10:30:00.000000Z"})")
                                  << false << "07-05-2024" << QByteArray(R"("2024-05-07T10:30:00.000000Z")");
        QTest::newRow("a word") << QByteArray(R"({"id":1,"invoice_number":"INV-1","invoice_date":"next week"})") << false << "Select a date"
                                << QByteArray(R"("next week")");
        // Looks like a date written as a number, but it isn't text, so the form doesn't read it
        // and must return it as the number it was.
        QTest::newRow("a number") << QByteArray(R"({"id":1,"invoice_number":"INV-1","invoice_date":20240507})") << false << "Select a date"
                                  << QByteArray("20240507");
        QTest::newRow("an object") << QByteArray(R"({"id":1,"invoice_number":"INV-1","invoice_date":{"day":7}})") << false
                                   << "Select a date" << QByteArray(R"({"day":7})");
        // Null and absent look the same on screen but not in the request: null is sent back as
        // null, while for an absent date the key stays out.
        QTest::newRow("null") << QByteArray(R"({"id":1,"invoice_number":"INV-1","invoice_date":null})") << false << "Select a date"
                              << QByteArray("null");
        QTest::newRow("absent") << QByteArray(R"({"id":1,"invoice_number":"INV-1"})") << false << "Select a date" << QByteArray();
        QTest::newRow("a word, today picked") << QByteArray(R"({"id":1,"invoice_number":"INV-1","invoice_date":"next week"})") << true
                                              << "09-01-2025" << QByteArray(R"("2025-01-09T00:00:00.000")");
        // Picking the day already shown changes nothing: the stored clock time goes back as stored.
        QTest::newRow("stored today, today picked")
            << QByteArray(R"({"id":1,"invoice_number":"INV-1","invoice_date":"2025-01-09T15:00:00.000000Z"})") << true << "09-01-2025"
            << QByteArray(R"("2025-01-09T15:00:00.000000Z")");
    }
    void editDateSentAsShown()
    {
        QFETCH(QByteArray, invoice);
        QFETCH(bool, pickToday);
        QFETCH(QString, shown);
        QFETCH(QByteArray, sent);
        testsupport::World world;
        QVERIFY(world.ready());
        // Today is 9 January 2025 for the rows that pick today, and the last row stores that very
        // day with another time.
        Clock::setNow(QDateTime(QDate(2025, 1, 9), QTime(8, 0)));
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorInvoiceEditScreen(QStringLiteral("1"), objectOf(invoice.constData()));
        QPointer<VendorInvoiceEditScreen> guard(form);
        push(root.get(), form);
        if (pickToday) {
            form->dateField()->click();
            QTRY_VERIFY(root->navigator()->topPopup());
            QWidget* popup = root->navigator()->topPopup();
            auto* calendar = qobject_cast<QCalendarWidget*>(popup) ? qobject_cast<QCalendarWidget*>(popup)
                                                                   : popup->findChild<QCalendarWidget*>();
            QVERIFY(calendar);
            QCOMPARE(calendar->selectedDate(), QDate(2025, 1, 9));
            // Closes with the day already selected, which is today, as a user does who accepts the
            // calendar as it opens.
            QVERIFY(ui::closePopup(calendar, calendar->selectedDate()));
            QTRY_VERIFY(!root->navigator()->topPopup());
            testsupport::settle(100); // the pick reaches the form
        }
        QTRY_COMPARE(form->dateField()->text(), shown);
        form->sendButton()->button()->click();
        QTRY_VERIFY(!guard);
        const auto body = lastBody(world, "api/editNote");
        // Without this the row for the absent date would prove nothing: lastBody gives an empty
        // object when no request was sent, and that has no date either.
        QVERIFY(!body.empty());
        if (sent.isEmpty())
            QVERIFY(!body.contains("invoice_date"));
        else
            QCOMPARE(json::serialize(body.at("invoice_date")), sent.toStdString());
    }

    // A new invoice says it is stored, and its upload dialog goes, before the vendor's invoices reload;
    // while they do, a second press sends nothing; then the form closes.
    void createSaysStoredBeforeReload()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        // The callback only notes what it sees, and the checks come after. QCOMPARE uses a plain
        // return, which a coroutine can't contain.
        QString barAtReload;
        // Starts as true, so a callback that never ran makes the test fail.
        bool dialogAtReload = true;
        // Declared first because the callback captures the variable by reference and uses it
        // later, when it already points to the form.
        VendorInvoiceCreateScreen* form = nullptr;
        form = new VendorInvoiceCreateScreen(QStringLiteral("1"), [&]() -> QCoro::Task<> {
            barAtReload = shownBar(root.get());
            dialogAtReload = root->findChild<QWidget*>("uploadingDialog") != nullptr;
            // Presses the button again while the form is still saving. The count of one addNote
            // request at the end shows that the press was ignored.
            form->sendButton()->button()->click();
            // Keeps the reload going for a moment, so a second save, had one started, would have
            // time to send its request before the form closes.
            co_await QCoro::sleepFor(200ms);
        });
        QPointer<VendorInvoiceCreateScreen> guard(form);
        push(root.get(), form);
        form->appendFiles({makeFile(world, QStringLiteral("quote.pdf"))});
        form->invoiceNumberField()->setText(QStringLiteral("INV-8"));
        form->sendButton()->button()->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(barAtReload, QStringLiteral("Created successfully"));
        QVERIFY(!dialogAtReload);
        QCOMPARE(world.server().requestsTo("api/addNote").size(), 1);
    }

    // A new invoice says "Created successfully" as soon as it is stored; then the vendor's cached invoices
    // are brought up to date, and only then does the vendor's invoice list reload; then the form closes.
    void createSaysStoredBeforeCacheRefresh()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        const QString check = QStringLiteral("api/checkUpdatesSince");
        // The server keeps the reply to this call back until release. That freezes the save
        // between storing the invoice and refreshing the cache, where the order can be seen.
        world.server().hold(check);
        int reloads = 0;
        // Starts at -1 because 0 is the good result; a callback that never ran can't be taken for
        // one.
        int heldAtReload = -1;
        auto* form = new VendorInvoiceCreateScreen(QStringLiteral("1"), [&]() -> QCoro::Task<> {
            ++reloads;
            heldAtReload = world.server().heldCount(check);
            co_return;
        });
        QPointer<VendorInvoiceCreateScreen> guard(form);
        push(root.get(), form);
        form->sendButton()->button()->click();
        QTRY_COMPARE(world.server().heldCount(check), 1);
        QTRY_COMPARE(shownBar(root.get()), QStringLiteral("Created successfully"));
        // With the cache check still waiting, the message is up, but the reload has not begun and
        // the form is open.
        QCOMPARE(reloads, 0);
        QVERIFY(guard);
        world.server().release(check);
        QTRY_VERIFY(!guard);
        QCOMPARE(reloads, 1);
        // No check was waiting when the reload ran, so the cache refresh came first.
        QCOMPARE(heldAtReload, 0);
        QCOMPARE(world.server().requestsTo(check).size(), 1);
    }

    // The form is closed (Back) while its save waits for the reply: the late reply finds no form to touch,
    // and the invoice is stored all the same.
    void closedWhileSaving_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::newRow("new") << true;
        QTest::newRow("edit") << false;
    }
    void closedWhileSaving()
    {
        QFETCH(bool, creating);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 900));
        const QString path = creating ? QStringLiteral("api/addNote") : QStringLiteral("api/editNote");
        // The two forms are different classes, and the conditional operator finds no common type
        // for their pointers. Casting one to the base is enough, as the other then converts by
        // itself.
        VendorInvoiceFormScreen* form = creating
            ? static_cast<VendorInvoiceFormScreen*>(
                  new VendorInvoiceCreateScreen(QStringLiteral("1"), []() -> QCoro::Task<> { co_return; }))
            : new VendorInvoiceEditScreen(QStringLiteral("1"),
                                          *world.server().store().find(QStringLiteral("VendorInvoices"), QStringLiteral("1")));
        QPointer<VendorInvoiceFormScreen> guard(form);
        push(root.get(), form);
        // Held before the click, so the reply can't come before the form is closed.
        world.server().hold(path);
        form->sendButton()->button()->click();
        QTRY_COMPARE(world.server().heldCount(path), 1);
        root->navigator()->pop();
        // The form must be gone before the release below; otherwise the reply could still find it
        // and the test would miss the case it is for.
        QTRY_VERIFY(!guard);
        world.server().release(path);
        QTRY_COMPARE(world.server().heldCount(path), 0);
        // Time for the late reply to be handled on the client, where a use of the deleted form
        // would show up.
        testsupport::settle(300);
        QCOMPARE(world.server().requestsTo(path).size(), 1);
        // The server holds the invoice as the form sent it.
        const boost::json::object body = lastBody(world, path);
        const boost::json::array& invoices = world.server().store().records(QStringLiteral("VendorInvoices"));
        // A new invoice is looked for at the end of the list, an edited one by its id.
        const boost::json::object* stored = creating ? &invoices.back().as_object()
                                                     : world.server().store().find(QStringLiteral("VendorInvoices"), QStringLiteral("1"));
        QVERIFY(stored);
        if (creating)
            QCOMPARE(json::textOf(stored->at("vendor_id")), QStringLiteral("1"));
        // Compared in serialized form, so the kind of value counts as well: the text "0" and the
        // number 0 would differ.
        for (const char* key : {"invoice_number", "invoice_date", "tax", "total_before_tax", "shipping", "total", "files"})
            QCOMPARE(json::serialize(stored->at(key)), json::serialize(body.at(key)));
    }

    // Without a date the edit form shows the hint; a removed entry and the close mark send nothing.
    void editWithoutDateAndClose()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2025, 1, 9), QTime(8, 0)));
        auto root = testsupport::makeRoot(QSize(800, 900));
        // No date, and "files" is a text where a list belongs. The form takes that as no files and
        // doesn't fail on it.
        auto* form = new VendorInvoiceEditScreen(QStringLiteral("3"), objectOf(R"({"id":3,"tax":1000,"files":"x"})"));
        QPointer<VendorInvoiceEditScreen> guard(form);
        push(root.get(), form);
        QCOMPARE(form->date(), QString());
        QCOMPARE(form->dateField()->text(), QStringLiteral("Select a date"));
        QCOMPARE(form->files(), QStringList());
        // Nothing checks the disk when a file is added, so a path that doesn't exist is good
        // enough to test the removal.
        form->appendFiles({QStringLiteral("a/b.pdf")});
        form->removeFile(0);
        QVERIFY(form->files().isEmpty());
        root->navigator()->pop();
        QTRY_VERIFY(!guard);
        QVERIFY(world.server().requestsTo("api/editNote").isEmpty());
        QVERIFY(world.server().requestsTo("api/upload-file").isEmpty());
    }

    // A path without "/" is shown whole, one with folders by its last part.
    void fileNames()
    {
        // Only the shown names matter here, so the world runs without a server and without a user.
        testsupport::World world({.user = {}, .server = false});
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* form = new VendorInvoiceCreateScreen(QStringLiteral("1"), {});
        push(root.get(), form);
        form->appendFiles({QStringLiteral("plain.txt"), QStringLiteral("/tmp/x/deep/name.docx")});
        testsupport::settle();
        QStringList names;
        // A label may exist and yet be hidden. isVisibleTo asks whether it would show along with
        // the form, so hidden ones are skipped whether or not the window is on screen.
        for (auto* label : form->findChildren<QLabel*>("fileName"))
            if (label->isVisibleTo(form))
                names << label->text();
        QCOMPARE(names, (QStringList{"plain.txt", "name.docx"}));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("locale");
        // Three forms in two languages make six rows, named like "invoice-sheet-ar". Arabic also
        // checks the layout from right to left.
        for (const char* form : {"create", "edit", "sheet"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("invoice-%s-%s", form, locale) << form << locale;
    }
    void pictures()
    {
        QFETCH(QString, form);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 1100), locale);
        VendorInvoiceFormScreen* screen = nullptr;
        if (form == QLatin1String("edit")) {
            screen = new VendorInvoiceEditScreen(QStringLiteral("1"), *world.server().store().find("VendorInvoices", "1"));
            push(root.get(), screen);
            screen->appendFiles({makeImage(world, QStringLiteral("new-photo.jpg"), Qt::darkMagenta)});
        } else {
            screen = new VendorInvoiceCreateScreen(QStringLiteral("1"), {});
            push(root.get(), screen);
            screen->appendFiles({makeImage(world, QStringLiteral("receipt.png"), Qt::darkCyan),
                                 makeFile(world, QStringLiteral("quote.pdf")),
                                 makeImage(world, QStringLiteral("second.jpeg"), Qt::darkYellow)});
            // "12.5" is not a whole amount, so pressing the button in the "create" row puts the
            // messages into the picture and sends nothing. The "sheet" row has the same text but
            // isn't pressed.
            screen->taxField()->setText(QStringLiteral("12.5"));
            if (form == QLatin1String("create"))
                screen->sendButton()->button()->click();
        }
        // Previews load on their own time, and an early picture could miss them.
        testsupport::settle(400);
        QWidget* key = screen->attachBox();
        if (form == QLatin1String("sheet")) {
            QTest::mouseClick(screen->attachBox(), Qt::LeftButton);
            QTRY_VERIFY(root->navigator()->popupCount() == 1);
            testsupport::settle(400);
            // With the sheet open, the widget handed to the picture check is the sheet's own
            // entry, not the attach box beneath it.
            key = root->navigator()->topPopup()->findChild<QToolButton*>("addFilesEntry");
            QVERIFY(key);
        }
        QUENRIDGE_VERIFY_PICTURE(root.get(), QStringLiteral("vendor-invoice-%1-%2").arg(form, locale), key,
                                 form == QLatin1String("sheet") ? nullptr : static_cast<QWidget*>(screen->invoiceNumberField()));
        // One preview is the photo added above, the other comes from the stored invoice's files.
        if (form == QLatin1String("edit"))
            QTRY_COMPARE(screen->findChildren<QLabel*>("imagePreview").size(), 2);
    }
};

// Supplies the program's main. As the class with Q_OBJECT is declared in this source file and not
// in a header, moc's output has to be included at its end, or the link fails.
QUENRIDGE_TEST_MAIN(TestVendorInvoiceForms)
#include "tst_vendor_invoice_forms.moc"
