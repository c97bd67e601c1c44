// The quotes against the devserver: the list (layouts, cells, the date range, the status rule), the
// PDF in its replies and failures, the service line, both quote forms' bodies and failures, and pictures.
#include "test_main.h"
#include "core/clock.h"
#include "core/json.h"
#include "modules/leads/leads_module.h"
#include "modules/leads/quote_form.h"
#include "modules/leads/quote_parts.h"
#include "modules/leads/quote_view_screen.h"
#include "shared/components/pdf_viewer_screen.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"
#include "shared/screen_parts/invoice_file.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "modules/messages_errors/message_no_data_screen.h"

#include "long_replies.h"
#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTextCursor>

using namespace std::chrono_literals;

namespace {

using testsupport::objectOf;

// The screen type is deduced from the argument, so a test reaches its own screen class through
// shown->screen without a cast. The screen is placed as Pushed, and the tests that expect a save
// to close the form count on that: they compare the navigator's depth with depth - 1. The
// unique_ptr lets a test drop a shown screen early with reset().
template <typename Screen>
std::unique_ptr<testsupport::ShownScreen<Screen>> show(Screen* screen, QSize size = QSize(900, 900),
                                                       const QString& locale = QStringLiteral("en"))
{
    return std::make_unique<testsupport::ShownScreen<Screen>>(
        testsupport::showScreen(screen, {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed}));
}

// Returns a copy, so a test may change the record and hand it to a screen without touching what
// the server has stored. The id must be one that the store holds, because the result of find is
// dereferenced unchecked.
boost::json::object quote(testsupport::World& world, int id)
{
    return *world.server().store().find("Quote", QString::number(id));
}

// Reads the newest request to the path. With no request it gives an empty object, so a following
// at() on a key fails the test there. A body that was sent has to parse as a JSON object.
boost::json::object lastBody(testsupport::World& world, const char* path)
{
    const auto sent = world.server().requestsTo(path);
    return sent.isEmpty() ? boost::json::object() : json::parse(sent.constLast().body).value().as_object();
}

// A Boost.JSON object iterates in insertion order, and parsing inserts in the order of the text.
// The list therefore shows the keys as they were sent, which is how the create and edit tests
// compare the order of a body.
QStringList keysOf(const boost::json::object& object)
{
    QStringList keys;
    for (const auto& member : object)
        keys << QString::fromStdString(std::string(member.key()));
    return keys;
}

// The new quote once its five start-up reads have answered.
void waitForLookups(QuoteForm* form)
{
    // A failed QTRY_VERIFY returns from this helper, not from the test that called it, so the test
    // goes on with the failure already recorded. The conditions watch the services, the lead and
    // the customer; the settle after them leaves time for replies that show in none of the three.
    QTRY_VERIFY(!form->services().empty());
    QTRY_VERIFY(!form->chosenLead().isEmpty());
    QTRY_VERIFY(!form->chosenCustomer().isEmpty());
    testsupport::settle(50);
}

} // namespace

// Qt Test calls each private slot as a test, once per row where a slot of the same name ending in
// _data exists. Tests that need the server build a World of their own, so overrides, logged
// requests and saved quotes do not pass from one test or row to the next.
class TestQuotes : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the module is registered a single time for
    // the whole run and not again for every row.
    void initTestCase() { leads::registerModule(); }
    // Runs after every test and every row, also after a failed one. The pdf test points the
    // override at a temporary folder that is deleted when the row ends; left in place, it would
    // send later files to a folder that no longer exists.
    void cleanup() { invoicefiles::temporaryFolderOverride = {}; }

    // ---- List

    void dates_data()
    {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("shown");
        // The two sides are filled independently: a missing start reads "N/A" while the known end
        // is still formatted.
        QTest::newRow("no date") << R"({"valid_until":"2025-06-30"})"
                                 << "N/A \u2192 Jun 30, 2025";
        // A missing end has a text of its own, not the "N/A" of a missing start.
        QTest::newRow("no end") << R"({"date":"2025-01-05"})"
                                << "Jan 5, 2025 \u2192 Not Expiry Date!";
        // A value that does not parse as a date is shown as it stands, and the other side keeps
        // its formatting.
        QTest::newRow("unparsed") << R"({"date":"2025-03-05","valid_until":"soon"})"
                                  << "Mar 5, 2025 \u2192 soon";
        // 23:30 at offset -02:00 is 01:30 UTC on the next day, so the expected day is 6 March and
        // not the 5th that the text spells. The null end has to read like an absent one.
        QTest::newRow("date-time, offset") << R"({"date":"2025-03-05T23:30:00-02:00","valid_until":null})"
                                           << "Mar 6, 2025 \u2192 Not Expiry Date!";
        // With neither date there is a single message and no arrow. One value is null and the
        // other absent, and both count as missing.
        QTest::newRow("none") << R"({"date":null})"
                              << "No Dates Available";
    }
    void dates()
    {
        QFETCH(QString, quote);
        QFETCH(QString, shown);
        QCOMPARE(quotes::formatDateRange(objectOf(quote.toStdString())), shown);
    }

    // Ids as part of the fallback file name.
    void safeNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("part");
        QTest::newRow("number") << "42"
                                << "42";
        // Each dot, slash and space becomes one underscore: two dots, a slash, x, a space and y
        // give three underscores, x, one underscore and y. Nothing is left in the part that could
        // lead to another folder.
        QTest::newRow("climbing") << "../x y"
                                  << "___x_y";
        QTest::newRow("query") << "1&id=2"
                               << "1_id_2";
    }
    void safeNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, part);
        QCOMPARE(invoicefiles::safeFilePart(id), part);
    }

    void cells()
    {
        // The record leaves out the values of the second and the last cell. The second falls back
        // to "N/A", while the last keeps its dollar sign in front of the fallback. The state is
        // put in capitals, and the number 4001 becomes text.
        const auto row = QuoteViewScreen::tableRow(objectOf(R"({"name":"A","phone":"1","state":"send","quote_number":4001})"));
        QStringList texts;
        for (const auto& cell : row)
            texts << cell.text;
        QCOMPARE(texts, (QStringList{"A", "N/A", "1", "SEND", "4001", "$N/A"}));
    }

    // 699 wide: one column of cards; 1000: two; 1001: the table.
    void layouts_data()
    {
        // A column count of 0 stands for the table; any other value is the number of card columns
        // expected at that width.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("699") << 699 << 1;
        QTest::newRow("1000") << 1000 << 2;
        QTest::newRow("1001") << 1001 << 0;
    }
    void layouts()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = show(new QuoteViewScreen, QSize(width, 800));
        QTRY_VERIFY(!shown->screen->loader()->isLoading());
        testsupport::settle(50);
        QCOMPARE(shown->screen->loader()->model()->rowCount(), 6);
        // table() may still be null at this point, so the pointer is tested before its visibility.
        // The early return skips the card checks, which mean nothing while the grid is hidden.
        if (columns == 0) {
            QTRY_VERIFY(shown->screen->table() && shown->screen->table()->isVisible());
            QVERIFY(!shown->screen->grid()->isVisible());
            return;
        }
        // In the card layouts the table may either not exist or exist hidden; both are accepted.
        QVERIFY(!shown->screen->table() || !shown->screen->table()->isVisible());
        QCOMPARE(shown->screen->grid()->columnCount(), columns);
        auto* card = qobject_cast<QuoteCard*>(shown->screen->grid()->cardAt(0));
        QVERIFY(card);
        // The first row: quote 4006, without dates, total or template.
        QCOMPARE(json::textOf(shown->screen->loader()->model()->record(0).at("id")), QStringLiteral("6"));
        QCOMPARE(card->text("number"), QStringLiteral("Quote #4006"));
        QCOMPARE(card->text("dates"), QStringLiteral("No Dates Available"));
        QCOMPARE(card->text("state"), QStringLiteral("NEW"));
        QCOMPARE(card->text("email"), QStringLiteral("N/A"));
        // isVisibleTo(card) asks whether the widget would show if the card did, so the answer does
        // not depend on the state of the card's own parents. The view button and the no-template
        // note exclude each other: this card has the note, the next one the button.
        QVERIFY(!card->viewButton()->isVisibleTo(card) && card->noTemplate()->isVisibleTo(card));
        auto* next = qobject_cast<QuoteCard*>(shown->screen->grid()->cardAt(1));
        QVERIFY(next && next->viewButton()->isVisibleTo(next) && !next->noTemplate()->isVisibleTo(next));
    }

    // 300: the empty view with its new-quote button and no search; 400: the busy panel, also after a
    // refresh over a list that was shown.
    void statusRule()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Both reads fail with 500, and the expected outcome is still the empty view, with
        // errorPage() null. A failing server alone must not bring up the busy panel on a first
        // load.
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        auto empty = show(new QuoteViewScreen);
        QTRY_VERIFY(!empty->screen->loader()->isLoading());
        testsupport::settle();
        QVERIFY(!empty->screen->errorPage());
        QVERIFY(empty->screen->emptyView()->isVisible());
        QVERIFY(!empty->screen->searchField()->isVisible());
        // The first screen is destroyed before the overrides are cleared, so the checks that
        // follow concern just the second one, loaded from a server that answers normally.
        empty.reset();

        world.server().clearOverrides();
        auto shown = show(new QuoteViewScreen);
        QTRY_COMPARE(shown->screen->loader()->model()->rowCount(), 6);
        QVERIFY(shown->screen->searchField()->isVisible());
        // The cached page can no longer be read: the refresh answers 400.
        QCoro::waitFor(HiveService::writeData(QStringLiteral("QuoteF0P1"), boost::json::value("broken"), session::Work::now()));
        // The write above was waited for, so the broken value is already stored when the refresh
        // reads the page. Starting the refresh earlier could still find the good page and show no
        // error.
        shown->screen->refresh();
        QTRY_VERIFY(shown->screen->errorPage() && shown->screen->errorPage()->isVisible());
    }

    // ---- PDF

    // Each reply as the list and the details read it: the file written, its name, or the message.
    void pdf_data()
    {
        // An empty override leaves the server's own reply for that id. "404" and "never" are
        // keywords for the test body, a text starting with a brace is a JSON reply in which %1
        // stands for an encoded PDF, and anything else is sent as plain text. An empty file name
        // means that a failure is expected, and then the two bar columns count.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("listBar");
        QTest::addColumn<QString>("detailBar");
        QTest::newRow("JSON") << 1 << ""
                              << "quote_4001.pdf"
                              << ""
                              << "";
        // A reply without a usable name falls back to "invoice_" and the quote's id, so id 2 gives
        // invoice_2.pdf. The next row expects the same fallback for id 3.
        QTest::newRow("raw") << 2 << ""
                             << "invoice_2.pdf"
                             << ""
                             << "";
        QTest::newRow("no name") << 3 << ""
                                 << "invoice_3.pdf"
                                 << ""
                                 << "";
        // The folders of the server's name are dropped and ".pdf" is added to what remains:
        // ../../x.sh becomes x.sh and then x.sh.pdf. The name can therefore neither leave the
        // temporary folder nor keep its own ending.
        QTest::newRow("climbing name") << 1 << R"({"file":"%1","file_name":"../../x.sh"})"
                                       << "x.sh.pdf"
                                       << ""
                                       << "";
        // The reply is valid JSON but has no "file" member. Here the list and the details use the
        // same words; in the other failures they differ.
        QTest::newRow("no file") << 1 << R"({"file_name":"a.pdf"})"
                                 << ""
                                 << "File not found in response"
                                 << "File not found in response";
        // The download itself succeeds, so the content has to be refused by what it holds. The
        // details add the reason to the message, the list does not.
        QTest::newRow("not a PDF") << 1 << "#!/bin/sh\necho hi\n"
                                   << ""
                                   << "Failed to view file"
                                   << "Error viewing file: the file is not a PDF document";
        // The word "gone" comes from the "error" member of the reply that the test sets for this
        // keyword. Just the details pass the server's words on.
        QTest::newRow("404") << 1 << "404"
                             << ""
                             << "Failed to get file from server"
                             << "Failed to download file: gone";
        // The detail text stops after the colon because the bars are compared by their beginning,
        // which leaves the wording of the time-out open.
        QTest::newRow("time-out") << 1 << "never"
                                  << ""
                                  << "Failed to view file"
                                  << "Error viewing file: ";
    }
    void pdf()
    {
        QFETCH(int, id);
        QFETCH(QString, override);
        QFETCH(QString, file);
        QFETCH(QString, listBar);
        QFETCH(QString, detailBar);
        testsupport::World world;
        QVERIFY(world.ready());
        QTemporaryDir folder;
        // The lambda holds its own copy of the path, so it does not refer to the local
        // QTemporaryDir. cleanup() takes the override away again after the row.
        invoicefiles::temporaryFolderOverride = [path = folder.path()] { return path; };
        // Only the download that is never answered waits for its time-out.
        std::optional<testsupport::ScopedValue<std::chrono::milliseconds>> downloads;
        if (override == QLatin1String("404")) {
            world.server().setOverride("api/downloadQuote", {.status = 404, .body = R"({"error":"gone"})"});
        } else if (override == QLatin1String("never")) {
            world.server().setOverride("api/downloadQuote", {.never = true});
            // The time-out is waited out twice in this row, once for the list and once for the
            // details, so 200 ms keeps the row short. The other rows keep the ordinary value.
            downloads.emplace(invoicefiles::timeout, 200ms);
        } else if (override.startsWith(u'{')) {
            // A header and an end mark are enough here, since the check is on the opening bytes.
            // Base64 contains no percent sign, so the text can go through arg() unharmed.
            const QString pdf = QString::fromLatin1(QByteArray("%PDF-1.4\n%%EOF\n").toBase64());
            world.server().setOverride("api/downloadQuote", {.body = override.arg(pdf).toUtf8()});
        } else if (!override.isEmpty()) {
            // Sent as text/plain, so the reply is not announced as JSON and its bytes are taken as
            // the file itself.
            world.server().setOverride("api/downloadQuote", {.body = override.toUtf8(), .contentType = "text/plain"});
        }
        // Both screens get the same reply and write into the same folder. In the rows that
        // succeed, the second pass finds the file of the first one there and must still end with
        // the same name, so an existing file is written over and not numbered.
        for (bool details : {false, true}) {
            const auto record = quote(world, id);
            // The two screens share no closer type here than QWidget, so show() is used with
            // QWidget and the call to _viewQuote casts back, guided by the same flag.
            QWidget* screen = details ? static_cast<QWidget*>(new QuoteDetailScreen(record)) : static_cast<QWidget*>(new QuoteViewScreen);
            auto shown = show(screen);
            testsupport::settle(50);
            // The depth is taken after the screen has settled and before the download, so the
            // comparisons below measure just what the download adds.
            const int depth = shown->root->navigator()->depth();
            if (details)
                QCoro::waitFor(static_cast<QuoteDetailScreen*>(screen)->_viewQuote(json::textOf(record.at("id"))));
            else
                QCoro::waitFor(static_cast<QuoteViewScreen*>(screen)->_viewQuote(json::textOf(record.at("id"))));
            testsupport::settle(50);
            const QString bar = details ? detailBar : listBar;
            if (!file.isEmpty()) {
                // Success means one more screen on the navigator, and that screen must be the PDF
                // viewer. The file is then checked on disk for its name, its folder and its first
                // five bytes.
                QTRY_COMPARE(shown->root->navigator()->depth(), depth + 1);
                auto* viewer = qobject_cast<PdfViewerScreen*>(shown->root->navigator()->topScreen());
                QVERIFY(viewer);
                QCOMPARE(QFileInfo(viewer->file()).fileName(), file);
                QCOMPARE(QFileInfo(viewer->file()).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
                QFile written(viewer->file());
                QVERIFY(written.open(QIODevice::ReadOnly) && written.read(5) == "%PDF-");
            } else {
                // Failure means that no viewer opened and that exactly one message appeared; a
                // second bar for the same failure would fail the test.
                QCOMPARE(shown->root->navigator()->depth(), depth);
                QCOMPARE(shown->bars().size(), 1);
                QVERIFY2(shown->bars().first().startsWith(bar), qPrintable(shown->bars().first()));
            }
        }
        downloads.reset();
        // Nothing was written outside the temporary folder, and nothing that is not a PDF.
        for (const QFileInfo& entry : QDir(folder.path()).entryInfoList(QDir::Files))
            QVERIFY(entry.fileName().endsWith(QLatin1String(".pdf")));
    }

    // The details' download refused: "Failed to download file: " and the server's words, in a bar of a
    // few lines, never the page the server sent.
    void detailsDownloadRefused_data() { testsupport::refusalRows(QStringLiteral("Failed to download file: ")); }
    // The rows come from testsupport::refusalRows, which is given the prefix that the details put
    // before the server's words. They supply the columns status, body and said that are fetched
    // here.
    void detailsDownloadRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, said);
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/downloadQuote", {.status = status, .body = body});
        auto* screen = new QuoteDetailScreen(quote(world, 1));
        auto shown = show(screen, QSize(700, 700));
        testsupport::settle(50);
        // Each height is noted at the moment a bar is shown, because the bar's size at the end of
        // the test need not be the size it had then. The connection has to be made before the
        // download starts, or the signal would be missed.
        QList<int> heights;
        ui::MessageBar* messages = shown->root->messageBar();
        connect(messages, &ui::MessageBar::barShown, this, [&heights, messages] { heights << messages->height(); });
        QCoro::waitFor(screen->_viewQuote(QStringLiteral("1")));
        QTRY_COMPARE(shown->bars().size(), 1);
        QVERIFY2(testsupport::saidAs(shown->bars().first(), said), qPrintable(shown->bars().first().left(400)));
        // One entry means that one bar was shown. The limit of 150 pixels is what turns a whole
        // page put into the message into a failure, even if its text begins with the right words.
        QCOMPARE(heights.size(), 1);
        QVERIFY2(heights.first() <= 150, qPrintable(QString::number(heights.first())));
    }

    void details()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = show(new QuoteDetailScreen(quote(world, 5)));
        testsupport::settle();
        // The party is read from the label by object name, as are the other widgets below, so
        // renaming these objects breaks the test. For a quote with a template the "noTemplate"
        // label must not exist at all; being hidden is not enough.
        QCOMPARE(shown->screen->findChild<QLabel*>("party")->text(), QStringLiteral("Leads"));
        QVERIFY(shown->screen->findChild<QLabel*>("noTemplate") == nullptr);
        // A record with just an id, a number and a name must still open. The missing party falls
        // back to "N/A", while the missing state stays empty, and there are no service cards.
        auto other = show(new QuoteDetailScreen(objectOf(R"({"id":9,"quote_number":1,"name":"X"})")));
        testsupport::settle();
        QCOMPARE(other->screen->findChild<QLabel*>("party")->text(), QStringLiteral("N/A"));
        QCOMPARE(other->screen->findChild<QLabel*>("state")->text(), QString());
        QVERIFY(other->screen->findChild<QLabel*>("noTemplate"));
        QVERIFY(other->screen->findChildren<QFrame*>("serviceCard").isEmpty());
        auto full = show(new QuoteDetailScreen(quote(world, 1)));
        testsupport::settle();
        const auto cards = full->screen->findChildren<QFrame*>("serviceCard");
        QCOMPARE(cards.size(), 3);
        auto* html = cards.first()->findChild<QTextEdit*>("serviceDescription");
        // The comparison is on the plain text of the editor, so tags or an escaped ampersand shown
        // literally would fail here.
        QCOMPARE(html->toPlainText(), QStringLiteral("Weekly mowing & edging"));
    }

    // ---- Service line

    void serviceLine()
    {
        // One service has every value and the other just an id and a name, so that picking the
        // second after the first shows what happens to values the new service lacks.
        boost::json::array services;
        services.push_back(quotes::serviceEntry(
            objectOf(R"({"id":7,"name":"Deep clean","category":"Cleaning","amount":120.5,"description":"<p>Deep &amp; clean</p>"})")));
        services.push_back(quotes::serviceEntry(objectOf(R"({"id":8,"name":"Bare"})")));
        ServicesWidget line(services, {});
        // An untouched line already has every key, each with an empty text, so its shape does not
        // depend on whether a service was picked.
        QCOMPARE(json::serialize(line.value()),
                 std::string(R"({"name":"","service_id":"","category":"","description":"","amount":"","quantity":""})"));
        // The quantity is set to 3 first to prove that picking a service puts it back to 1. The
        // number 120.5 and the id go out as text, and the description loses its tags and entities.
        line.field("quantity")->lineEdit()->setText("3");
        line.pickService("7");
        QCOMPARE(
            json::serialize(line.value()),
            std::string(
                R"({"name":"Deep clean","service_id":"7","category":"Cleaning","description":"Deep & clean","amount":"120.5","quantity":"1"})"));
        QVERIFY(line.field("Category")->lineEdit()->isReadOnly());
        // The bare service has no amount and no category, and the 120.5 and "Cleaning" of the
        // previous pick must not remain.
        line.pickService("8");
        QCOMPARE(line.amount(), QString());
        QCOMPARE(line.category(), QString());
        // Typing stops at 255 characters, in the one-line and the multi-line fields.
        line.field("Amount")->lineEdit()->clear();
        // 256 keys are one more than the limit, and the last one has to be dropped. The field is
        // cleared first so that the count starts from nothing.
        QTest::keyClicks(line.field("Amount")->lineEdit(), QString(256, u'9'));
        QCOMPARE(line.amount().size(), 255);
        line.field("Description")->textEdit()->clear();
        QTest::keyClicks(line.field("Description")->textEdit(), QString(256, u'x'));
        QCOMPARE(line.description(), QString(255, u'x'));

        // A stored line whose service is gone keeps and sends its values.
        ServicesWidget stored(services, {}, ServicesWidget::Start{"99", "Old", "10", "5", "Legacy", "Kept"});
        // The list holds just the services 7 and 8, so 99 selects nothing in the box and the index
        // stays -1. The values come from Start, whose order is id, name, amount, quantity,
        // category and description, unlike the order of the keys that are sent.
        QCOMPARE(stored.serviceBox()->currentIndex(), -1);
        QCOMPARE(json::serialize(stored.value()),
                 std::string(R"({"name":"Old","service_id":"99","category":"Legacy","description":"Kept","amount":"10","quantity":"5"})"));
    }

    // A text set into a service line (a stored line, a picked service) is kept and sent whole, however
    // long; typing into it stays within that length, and a typed character lands where it is typed.
    void serviceLineKeepsWhole_data()
    {
        // "field" is also the JSON key under which the long text is stored and sent. "picked"
        // selects the way in: through pickService when true, through a stored Start when false.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("picked");
        QTest::newRow("stored description") << "description" << false;
        QTest::newRow("stored amount") << "amount" << false;
        QTest::newRow("stored category") << "category" << false;
        QTest::newRow("picked description") << "description" << true;
        QTest::newRow("picked amount") << "amount" << true;
    }

    void serviceLineKeepsWhole()
    {
        QFETCH(QString, field);
        QFETCH(bool, picked);
        // 300 characters are well past the typing limit of 255. The two halves use different
        // letters, so a text that was cut, or a character that landed in the wrong place, shows in
        // the comparison.
        const QString longText = QString(150, u'a') + QString(150, u'b');
        boost::json::object service = objectOf(R"({"id":7,"name":"Deep clean","category":"","amount":"","description":""})");
        service[field.toStdString()] = longText.toStdString();
        boost::json::array services;
        services.push_back(quotes::serviceEntry(service));
        ServicesWidget::Start start{"7", "Deep clean", "", "1", "", ""};
        (field == "description" ? start.description : field == "amount" ? start.amount : start.category) = longText;
        // With "picked" the line starts blank and gets the long text from the service. Otherwise
        // the same text is in both the service and the stored start.
        ServicesWidget line(services, {}, picked ? std::optional<ServicesWidget::Start>() : start);
        line.show();
        if (picked)
            line.pickService("7");
        // Checked before any key is typed, so a text already shortened on being set is told apart
        // from one shortened by typing.
        QCOMPARE(json::textOf(line.value().at(field.toStdString())), longText);

        if (field == "category")
            return; // read-only
        // The editors are found by their labels, which are capitalised, while "field" holds the
        // lower-case JSON key.
        QWidget* editor = field == "description" ? static_cast<QWidget*>(line.field("Description")->textEdit())
                                                 : static_cast<QWidget*>(line.field("Amount")->lineEdit());
        editor->setFocus();
        if (auto* area = line.field("Description")->textEdit(); editor == area) {
            QTextCursor cursor = area->textCursor();
            // Position 150 is the border between the two letters. An editor that cut at the end,
            // or moved the cursor there, would give another result than the one expected below.
            cursor.setPosition(150);
            area->setTextCursor(cursor);
        } else {
            line.field("Amount")->lineEdit()->setCursorPosition(150);
        }
        QTest::keyClicks(editor, "x"); // refused: the text is already past the limit
        QCOMPARE(json::textOf(line.value().at(field.toStdString())), longText);
        // Backspace removes the last "a", which leaves 299 characters, still above 255. The "x" is
        // accepted all the same and brings the text back to 300, so the limit for a long text is
        // the length it was set with. The result is 149 times "a", the "x", and all 150 "b".
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, "x"); // in place of the removed one
        QCOMPARE(json::textOf(line.value().at(field.toStdString())), QString(149, u'a') + u'x' + QString(150, u'b'));
    }

    // ---- New quote

    // Each mode's body: Leads the first lead as an integer and an empty name; New Leads the next lead
    // id; Customer the first customer, then a picked one; Custom 0. The keys in order; no lines, [].
    void createModes_data()
    {
        QTest::addColumn<QString>("party");
        QTest::newRow("Leads") << "Leads";
        QTest::newRow("New Leads") << "New Leads";
        QTest::newRow("Customer") << "Customer";
        QTest::newRow("Custom") << "Custom";
    }
    void createModes()
    {
        QFETCH(QString, party);
        testsupport::World world;
        QVERIFY(world.ready());
        // The clock is fixed at 3 May 2026 because a new quote starts with today's date. The
        // button shows it as day, month and year without padding, while the body further down
        // carries 2026-05-03.
        Clock::setNow(QDateTime(QDate(2026, 5, 3), QTime(15, 0)));
        auto shown = show(new QuoteCreateScreen);
        QuoteForm* form = shown->screen;
        waitForLookups(form);
        QCOMPARE(form->dateButton()->text(), QStringLiteral("3/5/2026"));
        form->chooseParty(party);
        // Contact values are typed just for the two modes that describe a new person. Leads and
        // Customer are sent with what the form chose by itself, which is why the Leads branch
        // below expects the country "Canada".
        if (party == QLatin1String("New Leads") || party == QLatin1String("Custom")) {
            form->field("Name")->setText("Nora");
            form->field("Email")->setText("nora@x.example");
            form->field("Phone")->setText("555");
            form->field("City")->setText("Ottawa");
            form->chooseCountry("USA");
        }
        if (party == QLatin1String("Customer"))
            QCOMPARE(form->chosenCustomer(), QStringLiteral("35"));
        const int depth = shown->root->navigator()->depth();
        QCoro::waitFor(form->submit());
        // A stored quote closes the form, so the navigator is one screen lower than before.
        QTRY_COMPARE(shown->root->navigator()->depth(), depth - 1);
        // The clock is released before the body is compared, because a failed QCOMPARE returns at
        // once and would leave the date fixed for later tests.
        Clock::setNow(std::nullopt);
        const auto body = lastBody(world, "api/create");
        QCOMPARE(keysOf(body),
                 (QStringList{"branch", "city", "country", "department", "email", "leads_id", "name", "phone", "postal", "prov",
                              "quote_number", "select_leads_or_add", "state", "unit", "list_services", "date"}));
        // Comparing serialized values also checks their type: 4007 without quotes is a number, one
        // with quotes would be a text. It is one above 4006, the number of the first quote in the
        // list.
        QCOMPARE(json::serialize(body.at("quote_number")), std::string("4007"));
        QCOMPARE(json::serialize(body.at("list_services")), std::string("[]"));
        QCOMPARE(json::serialize(body.at("date")), std::string(R"("2026-05-03")"));
        QCOMPARE(json::textOf(body.at("select_leads_or_add")), party);
        if (party == QLatin1String("Leads")) {
            QCOMPARE(json::serialize(body.at("leads_id")), std::string("1"));
            QCOMPARE(json::serialize(body.at("name")), std::string(R"("")"));
            QCOMPARE(json::serialize(body.at("country")), std::string(R"("Canada")"));
        } else if (party == QLatin1String("New Leads")) {
            QCOMPARE(json::serialize(body.at("leads_id")), std::string("11"));
            QCOMPARE(json::serialize(body.at("city")), std::string(R"("Ottawa")"));
            QCOMPARE(json::serialize(body.at("country")), std::string(R"("USA")"));
        } else if (party == QLatin1String("Customer")) {
            // A customer travels in "name", as the id in text form, while "leads_id" is the number
            // 0. Custom uses the same 0 but sends the typed name.
            QCOMPARE(json::serialize(body.at("leads_id")), std::string("0"));
            QCOMPARE(json::serialize(body.at("name")), std::string(R"("35")"));
        } else {
            QCOMPARE(json::serialize(body.at("leads_id")), std::string("0"));
            QCOMPARE(json::serialize(body.at("name")), std::string(R"("Nora")"));
        }
    }

    // A picked customer; a mode change empties the contact values; the validators; lines removed from
    // the middle keep the others in order.
    void createForm()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = show(new QuoteCreateScreen);
        QuoteForm* form = shown->screen;
        waitForLookups(form);
        // A name and a country are set in one mode and must be gone in the next. The country does
        // not become empty but returns to the default "Canada".
        form->chooseParty("New Leads");
        form->field("Name")->setText("Typed");
        form->chooseCountry("USA");
        form->chooseParty("Custom");
        testsupport::settle();
        QCOMPARE(form->field("Name")->text(), QString());
        QCOMPARE(json::serialize(form->record().at("country")), std::string(R"("Canada")"));
        // With empty contact fields, submit ends by itself after marking them. The log of the
        // server is checked as well, because an error text alone does not prove that nothing was
        // sent.
        QCoro::waitFor(form->submit());
        QCOMPARE(form->field("Name")->errorText(), QStringLiteral("Please select a name"));
        QCOMPARE(form->field("Email")->errorText(), QStringLiteral("Please select a email"));
        QCOMPARE(form->field("Phone")->errorText(), QStringLiteral("Please select a phone"));
        QVERIFY(world.server().requestsTo("api/create").isEmpty());

        // In mode Customer the contact fields are still empty and the quote goes through, so the
        // errors above apply to the mode and not to the fields as such.
        form->chooseParty("Customer");
        form->chooseCustomer("33");
        for (const char* id : {"1", "2", "4"})
            form->addService()->pickService(id);
        form->lines()[1]->findChild<QPushButton*>("removeService")->click();
        QCOMPARE(form->lines().size(), 2);
        QCoro::waitFor(form->submit());
        const auto body = lastBody(world, "api/create");
        QCOMPARE(json::serialize(body.at("name")), std::string(R"("33")"));
        const auto& lines = body.at("list_services").as_array();
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(json::textOf(lines[0].at("service_id")), QStringLiteral("1"));
        QCOMPARE(json::textOf(lines[1].at("service_id")), QStringLiteral("4"));
        QCOMPARE(json::textOf(lines[0].at("description")), QStringLiteral("Hello worldBye"));
    }

    // Counters that fail: nothing is ever sent with a number the server did not give; refused and failed
    // saves keep the form and its lines.
    void createFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("quote number 500") << "number";
        QTest::newRow("quote number time-out") << "number-never";
        QTest::newRow("lead id 500") << "leadid";
        QTest::newRow("create 422") << "422";
        QTest::newRow("no connection") << "closed";
    }
    void createFailures()
    {
        QFETCH(QString, failure);
        testsupport::World world;
        QVERIFY(world.ready());
        // The overrides are set before the form is created, because the form asks for its numbers
        // as it starts and would otherwise already hold good ones.
        if (failure == QLatin1String("number"))
            world.server().setOverride("api/getFinalQuoteNumber", {.status = 500, .body = "{}"});
        else if (failure == QLatin1String("number-never"))
            world.server().setOverride("api/getFinalQuoteNumber", {.never = true});
        else if (failure == QLatin1String("leadid"))
            world.server().setOverride("api/getFinalLeadsId", {.status = 500, .body = "{}"});
        else if (failure == QLatin1String("422"))
            world.server().setOverride("api/create", {.status = 422, .body = R"({"message":"The quote number is taken."})"});
        else
            world.server().setOverride("api/create", {.closeWithoutReply = -1});
        auto shown = show(new QuoteCreateScreen);
        QuoteForm* form = shown->screen;
        // The customer is not waited for, since this test does not use one. waitForLookups would
        // wait for all three.
        QTRY_VERIFY(!form->services().empty());
        QTRY_VERIFY(!form->chosenLead().isEmpty());
        // New Leads is the mode that needs both counters, the quote number and the next lead id,
        // so one form serves all the failure rows.
        form->chooseParty("New Leads");
        form->field("Name")->setText("Nora");
        form->field("Email")->setText("n@x.example");
        form->field("Phone")->setText("5");
        form->addService()->pickService("1");
        const int depth = shown->root->navigator()->depth();
        if (failure == QLatin1String("number-never")) {
            // Still unanswered at "Create": asked again; the form waits and sends nothing meanwhile.
            auto sending = form->submit();
            // The coroutine is kept in a variable and not waited for, because its reply does not
            // come in this test. The 300 ms give the form time to send something by mistake before
            // the log is read.
            testsupport::settle(300);
            QVERIFY(form->isBusy());
            QVERIFY(world.server().requestsTo("api/create").isEmpty());
            // The form is destroyed while submit is still suspended, so the row also covers
            // closing the screen in the middle of a save.
            shown.reset();
            return;
        }
        QCoro::waitFor(form->submit());
        testsupport::settle();
        // After a failed save the form is still on the navigator, no longer busy, and holds the
        // typed name and the line, so the user can try again. At least one message must have told
        // of the failure.
        QCOMPARE(shown->root->navigator()->depth(), depth);
        QVERIFY(!form->isBusy());
        QCOMPARE(form->field("Name")->text(), QStringLiteral("Nora"));
        QCOMPARE(form->lines().size(), 1);
        QVERIFY(!shown->bars().isEmpty());
        // In the rows where a create was sent, the numbers 4000 and 1 must not appear, since the
        // server did not hand them out. The loop does nothing when no create was sent; the checks
        // after it cover the rows with a failing counter.
        for (const auto& request : world.server().requestsTo("api/create")) {
            const auto body = json::parse(request.body).value().as_object();
            QVERIFY(json::serialize(body.at("quote_number")) != "4000");
            QVERIFY(json::serialize(body.at("leads_id")) != "1");
        }
        if (failure == QLatin1String("number") || failure == QLatin1String("leadid")) {
            QVERIFY(world.server().requestsTo("api/create").isEmpty());
            // Two requests are expected: one when the form starts and one more when the save finds
            // that it still has no number. A single request would mean that the save gave up
            // without asking again.
            QCOMPARE(
                world.server().requestsTo(failure == QLatin1String("number") ? "api/getFinalQuoteNumber" : "api/getFinalLeadsId").size(),
                2);
        }
    }

    // ---- Edit

    // The round trip of a Custom record: the fields from the record, the body in the edit's order with
    // "leads_id" as text and the date without zero padding; a mode change keeps the values; "Please select an
    // email"; lines from the stored ones, the middle one removed.
    void editRoundTrip()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The copy is taken before any save, so it stays the measure for what the form shows and
        // sends back, whatever the server stores later.
        const auto record = quote(world, 4);
        {
            // Nothing shows or saves before the stored quote is applied.
            QuoteEditScreen early(record);
            // Checked straight after construction, before the event loop has had a turn, so the
            // stored quote cannot have been applied yet. A save at this moment would send empty
            // fields over the stored ones.
            QVERIFY(early.isLoading());
            QCoro::waitFor(early.submit());
            QVERIFY(world.server().requestsTo("api/edit").isEmpty());
        }
        auto shown = show(new QuoteEditScreen(record));
        QuoteForm* form = shown->screen;
        QTRY_VERIFY(!form->isLoading());
        QCOMPARE(form->dateButton()->text(), QStringLiteral("3/5/2026"));
        QCOMPARE(form->field("Name")->text(), QStringLiteral("Pine Street Dental"));
        QCOMPARE(form->field("Department")->text(), QStringLiteral("Billing"));
        QVERIFY(!form->choiceBox("Country"));
        QCOMPARE(form->lines().size(), 2);
        QCOMPARE(form->lines()[0]->description(), QStringLiteral("Inside & out"));
        // The second stored line names a service that is not in the list, so its box selects
        // nothing. The line must still be sent exactly as it was stored, as the comparison with
        // the record below shows.
        QCOMPARE(form->lines()[1]->serviceBox()->currentIndex(), -1);
        // Saved as loaded (and refused, so the form stays).
        world.server().setOverride("api/edit", {.status = 422, .body = R"({"message":"Nope"})"});
        QCoro::waitFor(form->submit());
        QCOMPARE(world.server().requestsTo("api/edit").size(), 1);
        world.server().clearOverrides();
        const auto body = lastBody(world, "api/edit");
        // The order is not that of a new quote: here "date" comes between "select_leads_or_add"
        // and "state", there it is the last key.
        QCOMPARE(keysOf(body),
                 (QStringList{"branch", "city", "country", "department", "email", "leads_id", "name", "phone", "postal", "prov",
                              "quote_number", "select_leads_or_add", "date", "state", "unit", "list_services"}));
        // The quotes show that an untouched "leads_id" goes out as text. Once the name has been
        // typed over, the last save of this test sends the number 0 instead.
        QCOMPARE(json::serialize(body.at("leads_id")), std::string(R"("0")"));
        QCOMPARE(json::serialize(body.at("date")), std::string(R"("2026-5-3")"));
        QCOMPARE(json::serialize(body.at("country")), std::string(R"("USA")"));
        const auto& storedLines = body.at("list_services").as_array();
        // The form shows this description as "Inside & out" but sends the stored markup, because
        // the text was not changed.
        QCOMPARE(json::textOf(storedLines[0].at("description")), QStringLiteral("<p>Inside &amp; out</p>"));
        QCOMPARE(json::serialize(storedLines[1]), json::serialize(record.at("list_services").at(1)));

        // Going to another mode and back leaves the name in place, unlike in a new quote, where a
        // mode change empties the contact values.
        form->chooseParty("Leads");
        form->chooseParty("Custom");
        testsupport::settle();
        QCOMPARE(form->field("Name")->text(), QStringLiteral("Pine Street Dental"));
        form->field("Email")->setText("");
        QCoro::waitFor(form->submit());
        QCOMPARE(form->field("Email")->errorText(), QStringLiteral("Please select an email"));
        // Still the one request from the first save, so the empty email stopped this one before it
        // was sent.
        QCOMPARE(world.server().requestsTo("api/edit").size(), 1);
        form->field("Email")->setText("new@pine.example");
        QTest::keyClicks(form->field("Name")->controller(), "!"); // typing in Name empties the chosen lead
        // The third line is added blank, and then the second stored one is removed. What remains
        // is the first stored line, service 3, and the blank line, which is sent with all its keys
        // empty.
        form->addService();
        form->lines()[1]->findChild<QPushButton*>("removeService")->click();

        // Refused: stays with its values; stored: closes.
        world.server().setOverride("api/edit", {.status = 422, .body = R"({"message":"Nope"})"});
        const int depth = shown->root->navigator()->depth();
        QCoro::waitFor(form->submit());
        QCOMPARE(shown->root->navigator()->depth(), depth);
        QCOMPARE(form->field("Email")->text(), QStringLiteral("new@pine.example"));
        world.server().clearOverrides();
        // The same form is saved again after the refusal without being filled in anew, so a
        // refused save must leave it ready for another try.
        QCoro::waitFor(form->submit());
        QTRY_COMPARE(shown->root->navigator()->depth(), depth - 1);
        const auto sent = lastBody(world, "api/edit");
        QCOMPARE(json::serialize(sent.at("leads_id")), std::string("0"));
        QCOMPARE(json::serialize(sent.at("name")), std::string(R"("Pine Street Dental!")"));
        const auto& lines = sent.at("list_services").as_array();
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(json::textOf(lines[0].at("service_id")), QStringLiteral("3"));
        QCOMPARE(json::serialize(lines[1]),
                 std::string(R"({"name":"","service_id":"","category":"","description":"","amount":"","quantity":""})"));
        // Read afresh from the server, because "record" is the copy from before the edit.
        const auto stored = quote(world, 4);
        QCOMPARE(json::textOf(stored.at("email")), QStringLiteral("new@pine.example"));
    }

    // A status-only edit of a stored quote sends its stored lines whole, however long; Save waits for
    // the stored quote to be in the form.
    void statusOnlyEdit()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto record = quote(world, 4);
        const QString longText = QString(150, u'd') + QString(150, u'e');
        // The reference reaches into the local record, so the long values exist there and not on
        // the server. The form can send them back just because it takes its lines from the record
        // it is given.
        auto& line = record.at("list_services").as_array().at(0).as_object();
        line["description"] = longText.toStdString();
        line["amount"] = QString(300, u'9').toStdString();
        {
            QuoteEditScreen early(record);
            // The button is disabled until the stored quote is in the form. Reading isEnabled()
            // before the first turn of the event loop catches that early state.
            QVERIFY(!early.sendButton()->isEnabled());
            QTRY_VERIFY(!early.isLoading());
            QVERIFY(early.sendButton()->isEnabled());
        }
        auto shown = show(new QuoteEditScreen(record));
        QuoteForm* form = shown->screen;
        QTRY_VERIFY(!form->isLoading());
        form->chooseStatus("accepted");
        QCoro::waitFor(form->submit());
        // shown->screen becomes null once the saved form is gone. From here on "form" points to a
        // destroyed object, so the checks use the request log instead.
        QTRY_VERIFY(!shown->screen);
        QCOMPARE(world.server().requestsTo("api/edit").size(), 1);
        const auto sent = lastBody(world, "api/edit");
        const auto& lines = sent.at("list_services").as_array();
        QCOMPARE(json::textOf(lines[0].at("description")), longText);
        QCOMPARE(json::textOf(lines[0].at("amount")), QString(300, u'9'));
        QCOMPARE(json::textOf(sent.at("state")), QStringLiteral("accepted"));
    }

    // A stored line's description shows as plain text: saved as shown it goes back as stored, markup
    // and all; typed over, it is sent as typed. The line's other values, and a stored description
    // that is not a text, go back as stored too.
    void editKeepsStoredDescription_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // An empty "typed" means that nobody touches the description. "sent" is the serialized
        // JSON value, quotes included, so that text and other types can be compared in the same
        // way.
        QTest::newRow("unchanged") << QString() << R"("<p>Inside &amp; out</p>")";
        // Once typed into, the description leaves as the plain text on the screen: no paragraph
        // tags, and the ampersand unescaped.
        QTest::newRow("typed") << QStringLiteral(" now") << R"("Inside & out now")";
    }
    void editKeepsStoredDescription()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        testsupport::World world;
        QVERIFY(world.ready());
        auto record = quote(world, 4);
        auto& second = record.at("list_services").as_array().at(1).as_object();
        // An object where a text is usual, and a number as the amount: the object has to come back
        // untouched, the number as the text "10.5". The copy for the comparison is made after both
        // changes so that it differs from the record in the amount alone.
        second["description"] = objectOf(R"({"html":"<b>Kept</b>"})");
        second["amount"] = 10.5;
        boost::json::object secondSent = second;
        secondSent["amount"] = "10.5"; // a number shown as text goes as its text
        auto shown = show(new QuoteEditScreen(record));
        QuoteForm* form = shown->screen;
        QTRY_VERIFY(form->isReady());
        QCOMPARE(form->lines()[0]->description(), QStringLiteral("Inside & out"));
        if (!typed.isEmpty()) {
            QPlainTextEdit* area = form->lines()[0]->field("Description")->textEdit();
            area->setFocus();
            // The cursor goes to the end first so that " now" follows "Inside & out" and does not
            // land in front of it.
            area->moveCursor(QTextCursor::End);
            QTest::keyClicks(area, typed);
        }
        QCoro::waitFor(form->submit());
        QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 1);
        const auto body = lastBody(world, "api/edit");
        const auto& lines = body.at("list_services").as_array();
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(json::serialize(lines[0].at("description"))), sent);
        QCOMPARE(json::serialize(lines[1]), json::serialize(secondSent));
    }

    // After an edit from the details, details of the quote as stored take their place.
    void detailsShowEditedQuote()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = show(new QuoteDetailScreen(quote(world, 4)));
        shown->screen->findChild<QAbstractButton*>("editButton")->click();
        testsupport::settle();
        // The form is destroyed when the save succeeds, and the QPointer becomes null then, where
        // a plain pointer would be left dangling.
        QPointer<QuoteForm> form = shown->root->findChild<QuoteForm*>();
        QVERIFY(form);
        QTRY_VERIFY(form->isReady());
        form->chooseStatus("accepted");
        QCoro::waitFor(form->submit());
        // The old details must be gone before the top screen is examined; otherwise the cast below
        // could find the old screen, which still has the former state.
        QTRY_VERIFY(!shown->screen);
        QTRY_VERIFY(qobject_cast<QuoteDetailScreen*>(shown->root->navigator()->topScreen()));
        auto* details = qobject_cast<QuoteDetailScreen*>(shown->root->navigator()->topScreen());
        QCOMPARE(json::textOf(details->quote().at("state")), QStringLiteral("accepted"));
        QCOMPARE(details->findChild<QLabel*>("state")->text(), QStringLiteral("accepted"));
    }

    // The edit in mode Customer: a picked customer is sent as the name; the picker's range and start.
    void editCustomer()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = show(new QuoteEditScreen(quote(world, 2)));
        QuoteForm* form = shown->screen;
        QTRY_VERIFY(!form->isLoading());
        QCOMPARE(form->chosenCustomer(), QStringLiteral("35"));
        form->chooseCustomer("34");
        // selectDate stays suspended until its popup closes, so waiting for it here would block
        // the test. It is waited for after closePopup has handed over the date.
        auto picking = form->selectDate();
        testsupport::settle();
        auto* calendar = shown->root->findChild<QCalendarWidget*>("quoteDatePicker");
        QVERIFY(calendar);
        // The picker starts at the quote's own date, 5 January 2025, and not at today's.
        QCOMPARE(calendar->selectedDate(), QDate(2025, 1, 5));
        QCOMPARE(calendar->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(3000, 1, 1));
        ui::closePopup(calendar, QDate(2027, 2, 9));
        QCoro::waitFor(picking);
        QCoro::waitFor(form->submit());
        QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 1);
        const auto sent = lastBody(world, "api/edit");
        QCOMPARE(json::serialize(sent.at("name")), std::string(R"("34")"));
        // Picking a customer changes the name alone: "leads_id" stays the text "0" as in an
        // untouched edit. The picked 9 February 2027 is sent as 2027-2-9, without zero padding.
        QCOMPARE(json::serialize(sent.at("leads_id")), std::string(R"("0")"));
        QCOMPARE(json::serialize(sent.at("date")), std::string(R"("2027-2-9")"));
    }

    // ---- Pictures

    void pictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("locale");
        // Five states in two locales give ten rows, named like table-en. Arabic adds the
        // right-to-left layout to each state.
        for (const char* state : {"table", "cards", "details", "create", "edit"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", state, locale) << state << locale;
    }
    void pictures()
    {
        QFETCH(QString, state);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        // The new-quote form shows today's date, so without a fixed clock its picture would change
        // every day.
        Clock::setNow(QDateTime(QDate(2026, 5, 3), QTime(15, 0)));
        const QString name = "quotes-" + state + "-" + locale;
        if (state == QLatin1String("table") || state == QLatin1String("cards")) {
            // 1300 lies above the limit of 1000 and brings the table, 900 lies below it and brings
            // the cards, so the width alone selects the layout.
            auto shown = show(new QuoteViewScreen, QSize(state == QLatin1String("table") ? 1300 : 900, 900), locale);
            QTRY_VERIFY(!shown->screen->loader()->isLoading());
            testsupport::settle(150);
            if (state == QLatin1String("table")) {
                QTRY_VERIFY(shown->screen->table());
                testsupport::settle(100);
                QUENRIDGE_VERIFY_PICTURE(shown->root.get(), name, shown->screen->table());
            } else {
                QWidget* first = shown->screen->grid()->cardAt(0);
                QUENRIDGE_VERIFY_PICTURE(shown->root.get(), name, first, first);
            }
        } else if (state == QLatin1String("details")) {
            auto shown = show(new QuoteDetailScreen(quote(world, 1)), QSize(1000, 1300), locale);
            testsupport::settle(200);
            QUENRIDGE_VERIFY_PICTURE(shown->root.get(), name, shown->screen->findChild<QLabel*>("quoteNumber"));
        } else if (state == QLatin1String("create")) {
            auto shown = show(new QuoteCreateScreen, QSize(1000, 1500), locale);
            // The form must have its services before one can be picked, and its other replies
            // before the picture is taken, or the picture would depend on which of them came
            // first.
            waitForLookups(shown->screen);
            shown->screen->chooseParty("New Leads");
            shown->screen->addService()->pickService("1");
            testsupport::settle(200);
            QUENRIDGE_VERIFY_PICTURE(shown->root.get(), name, shown->screen->field("Name"));
        } else {
            auto shown = show(new QuoteEditScreen(quote(world, 4)), QSize(1000, 1500), locale);
            QTRY_VERIFY(!shown->screen->isLoading());
            testsupport::settle(200);
            QUENRIDGE_VERIFY_PICTURE(shown->root.get(), name, shown->screen->field("Name"));
        }
        Clock::setNow(std::nullopt);
    }
};

// Supplies the entry point for the test class. The .moc file has to be included after the class
// because the class is declared in this source file and not in a header.
QUENRIDGE_TEST_MAIN(TestQuotes)
#include "tst_quotes.moc"
