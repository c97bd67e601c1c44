// The customer list against the devserver: columns, what a card shows, the status rule, search,
// refresh, paging, the cache without passwords, opening a customer, and pictures of every state.
#include "test_main.h"
#include "core/json.h"
#include "modules/customer/customer_view_screen.h"
#include "modules/customer/customers_module.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/list/record_list_model.h"
#include "ui/navigator.h"
#include "ui/screen_frame.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

using testsupport::objectOf;

// Drives the customer list screen as a user would and compares what it shows with fixed
// expectations. The table tests call the screen's static helpers on hand-made JSON and need no
// server. The other tests each build their own World, set its server overrides before the screen
// is shown, then wait on the loader or on the server's request log before looking at widgets. The
// screen pointer is taken from the ShownScreen result, so that result has to stay in scope for as
// long as the pointer is used.
CustomerCard* cardWithTitle(CustomerViewScreen* screen, const QString& title)
{
    // The match is exact and the first hit wins. Rows whose card is null are skipped, so a
    // customer can be in the model and still not be found here. The cast is unchecked and relies
    // on this grid holding nothing but CustomerCard.
    for (int row = 0; row < screen->grid()->model()->rowCount(); ++row) {
        auto* card = static_cast<CustomerCard*>(screen->grid()->cardAt(row));
        if (card && card->title() == title)
            return card;
    }
    return nullptr;
}

// Passes a factory rather than a finished screen, so showScreen constructs it. The locale defaults
// to English because the tests compare English labels; pictures() is the one that passes another.
testsupport::ShownScreen<CustomerViewScreen> showCustomerViewScreen(QSize size, const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen([] { return new CustomerViewScreen; }, {.size = size, .locale = locale});
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of the slot with the same name plus "_data". Renaming one of a pair without the other breaks
// that link.
class TestCustomerViewScreen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the module is registered before a screen
    // is built.
    void initTestCase() { customers::registerModule(); }

    // Samples of the width rule, not its exact breakpoints: the step from one column to two lies
    // somewhere between 349 and 700, and the step from two to four between 1000 and 1400.
    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Only the first pair names its type; the list type is deduced from it, and the bare
        // braces after it convert to the same pair.
        for (auto [width, columns] : {std::pair{300, 1}, {349, 1}, {700, 2}, {1000, 2}, {1400, 4}, {2000, 4}})
            QTest::addRow("%d", width) << width << columns;
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(ModuleListScreen::familyColumns(width), columns);
    }

    // The closing balance is in hundredths, and the result keeps at least one decimal: 1250 gives
    // "$12.5", 1200 gives "$12.0", 2599 gives "$25.99". The fixed text "$0.00" belongs to a
    // missing statement, while a real balance of 0 gives "$0.0", so the two cases can be told
    // apart on a card.
    void balance_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("shown");
        QTest::newRow("false") << R"("latest_statement":false)"
                               << "$0.00";
        QTest::newRow("absent") << QString() << "$0.00";
        QTest::newRow("0") << R"("latest_statement":{"closing_balance":0})"
                           << "$0.0";
        QTest::newRow("1200") << R"("latest_statement":{"closing_balance":1200})"
                              << "$12.0";
        QTest::newRow("1250") << R"("latest_statement":{"closing_balance":1250})"
                              << "$12.5";
        QTest::newRow("2599") << R"("latest_statement":{"closing_balance":2599})"
                              << "$25.99";
        QTest::newRow("123456") << R"("latest_statement":{"closing_balance":123456})"
                                << "$1234.56";
        // 10000000 / 100 is 100000, a size at which default number formatting may switch to the
        // 1e+05 style; the row holds the plain form in place.
        QTest::newRow("ten million, no exponent") << R"("latest_statement":{"closing_balance":10000000})"
                                                  << "$100000.0";
    }
    void balance()
    {
        QFETCH(QString, statement);
        QFETCH(QString, shown);
        // The comma is added only together with a statement, so the "absent" row becomes {"id":1}
        // and stays valid JSON.
        const QString text = QStringLiteral("{\"id\":1") + (statement.isEmpty() ? QString() : "," + statement) + "}";
        QCOMPARE(CustomerViewScreen::balanceOf(objectOf(text.toStdString())), shown);
    }

    // A missing organization_name gives "Not Business", but one that is present and empty gives an
    // empty title. The space between salutation and name is kept even when the salutation is
    // missing or null, hence the leading blank in " Jon Baker" and the lone blank for an empty
    // record.
    void titlesAndNames_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("no business") << R"({"name":"Jon Baker"})"
                                     << "Not Business"
                                     << " Jon Baker";
        QTest::newRow("acme") << R"({"organization_name":"acme","salutation":"mrs","name":"Dana Holt"})"
                              << "Acme"
                              << "Mrs Dana Holt";
        QTest::newRow("null salutation") << R"({"organization_name":"","salutation":null,"name":"Dana Holt"})"
                                         << ""
                                         << " Dana Holt";
        QTest::newRow("nothing") << R"({})"
                                 << "Not Business"
                                 << " ";
    }
    void titlesAndNames()
    {
        QFETCH(QString, record);
        QFETCH(QString, title);
        QFETCH(QString, name);
        const auto map = objectOf(record.toStdString());
        QCOMPARE(CustomerViewScreen::titleOf(map), title);
        QCOMPARE(CustomerViewScreen::nameOf(map), name);
        // Only the first letter is raised; "ltd" stays in lower case. The check doesn't use the
        // row's data.
        QCOMPARE(CustomerViewScreen::capitalizeFirstLetter("acme ltd"), QStringLiteral("Acme ltd"));
    }

    void cardsFromTheServer()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getDataForChangedModels", {.status = 500}); // pages from "fetchData"
        auto shown = showCustomerViewScreen(QSize(1400, 900));
        CustomerViewScreen* screen = shown.screen;
        // Has to come before the wait below: once loading ends the placeholder is expected to be
        // hidden.
        QVERIFY(screen->placeholder()->isVisible());
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        // Agrees with the 1400 row of columns_data().
        QCOMPARE(screen->grid()->columnCount(), 4);
        QVERIFY(screen->searchField()->isVisible());
        QVERIFY(!screen->emptyView()->isVisible());
        QVERIFY(!screen->placeholder()->isVisible());
        // The request body has exactly "page" and "model" under the key CustomerF0P1.
        QCOMPARE(screen->loader()->dataKey(1), QStringLiteral("CustomerF0P1"));
        const auto pageReads = world.server().requestsTo("api/fetchData");
        QVERIFY(!pageReads.isEmpty());
        // Compared byte for byte, so key order and spacing count as well as the values. Only the
        // first read is checked, which is the one for page 1.
        QCOMPARE(pageReads.constFirst().body, QByteArray(R"({"model":"Customer","page":1})"));

        CustomerCard* acme = cardWithTitle(screen, QStringLiteral("Acme plumbing"));
        QVERIFY(acme);
        QCOMPARE(acme->value("Name"), QStringLiteral("Mrs Dana Holt"));
        QCOMPARE(acme->value("Account ID"), QStringLiteral("4032"));
        // One decimal here means a statement with a balance of 0; "$0.00" on Harbour Logistics
        // below is the form for no statement. See balance_data().
        QCOMPARE(acme->value("Account Summary"), QStringLiteral("$0.0"));
        CustomerCard* person = cardWithTitle(screen, QStringLiteral("Not Business"));
        QVERIFY(person);
        QCOMPARE(person->value("Name"), QStringLiteral(" Jon Baker"));
        CustomerCard* noSalutation = cardWithTitle(screen, QStringLiteral("Maple Bakery"));
        QVERIFY(noSalutation);
        QCOMPARE(noSalutation->value("Name"), QStringLiteral(" Peter Lam"));
        // QString treats null and empty as equal, so this passes for either; what matters is that
        // no date text is shown.
        QCOMPARE(cardWithTitle(screen, QStringLiteral("Blue Lake Motors"))->value("Billing start date"), QString());
        QCOMPARE(cardWithTitle(screen, QStringLiteral("Northwind Clinic"))->value("Account Summary"), QStringLiteral("$12.5"));
        QCOMPARE(cardWithTitle(screen, QStringLiteral("Harbour Logistics"))->value("Account Summary"), QStringLiteral("$0.00"));

        // A tap opens the customer's details in a fresh scope; the list stays below.
        ui::Navigator* navigator = shown.root->navigator();
        // Taken before the click, so the check is for exactly one more screen, whatever the
        // starting depth.
        const int depth = navigator->depth();
        QTest::mouseClick(acme, Qt::LeftButton, {}, QPoint(acme->width() / 2, acme->height() - 6));
        QTRY_COMPARE(navigator->depth(), depth + 1);
        QVERIFY(qobject_cast<CubitAppScope*>(navigator->topScreen()));
    }

    // The status column holds the HTTP code that is sent; the row names are only labels, and "400"
    // for instance answers 200 with a body of {"x":1}. A failed fetchData and a successful one
    // without records both end in the empty view.
    void statusRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("never");
        QTest::addColumn<QString>("shows");
        QTest::newRow("300 empty") << "api/fetchData" << 500 << QByteArray("{}") << false << "empty";
        QTest::newRow("200 empty") << "api/fetchData" << 200 << QByteArray(R"({"data":{"data":[]}})") << false << "empty";
        QTest::newRow("400") << "api/checkUpdatesSince" << 200 << QByteArray(R"({"x":1})") << false << "busy";
        QTest::newRow("no answer") << "api/fetchData" << 200 << QByteArray() << true << "placeholder";
    }
    void statusRule()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, never);
        QFETCH(QString, shows);
        testsupport::World world;
        QVERIFY(world.ready());
        // Set for every row, so that the pages are read from fetchData, the path most rows
        // override next.
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        world.server().setOverride(path, {.status = status, .body = body, .never = never});
        auto shown = showCustomerViewScreen(QSize(700, 800));
        CustomerViewScreen* screen = shown.screen;
        if (never) {
            // This row can't wait for isLoading() to turn false, because the answer never comes.
            // The request log shows that the read has started.
            QTRY_VERIFY(!world.server().requestsTo(path).isEmpty()); // the read that never ends is out
            testsupport::settle();
            QVERIFY(screen->placeholder()->isVisible());
            QVERIFY(!screen->searchField()->isVisible());
            QVERIFY(!screen->emptyView()->isVisible());
            QVERIFY(!screen->errorPage());
            return;
        }
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        if (shows == QLatin1String("empty")) {
            QVERIFY(screen->emptyView()->isVisible());
            // The label's text goes through an HTML parse first, so markup in the message doesn't
            // affect the comparison.
            QCOMPARE(QTextDocumentFragment::fromHtml(screen->emptyView()->messageLabel()->text()).toPlainText(),
                     QStringLiteral("You have no customers yet."));
            QCOMPARE(screen->emptyView()->addButton()->text(), QStringLiteral("NEW CUSTOMERS"));
            QVERIFY(!screen->searchField()->isVisible());
            QVERIFY(!screen->grid()->isVisible());
        } else {
            // errorPage() is null while there is no error, as the "no answer" row checks, so the
            // pointer is tested before its visibility.
            QVERIFY(screen->errorPage() && screen->errorPage()->isVisible());
            QVERIFY(!screen->frame()->isVisible());
        }
    }

    void searchAndRefresh()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showCustomerViewScreen(QSize(1000, 800));
        CustomerViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        SearchFieldWithFilter* search = screen->searchField();
        // The inner widgets are found by object name, so "searchButton", "searchField" and
        // "filterMenu" must stay as they are in the search widget.
        search->findChild<QToolButton*>("searchButton")->click();
        auto* field = search->findChild<QLineEdit*>("searchField");
        QCOMPARE(field->placeholderText(), QStringLiteral("Search by Name..."));
        auto* menu = search->findChild<QComboBox*>("filterMenu");
        const int business = menu->findText(QStringLiteral("Business Name"));
        QVERIFY(business >= 0);
        menu->setCurrentIndex(business);
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the test emits it itself.
        emit menu->activated(business);
        QTest::keyClicks(field, QStringLiteral("ACME"));
        // The typed text is upper case and the stored name is lower case, so this also proves that
        // the search ignores case.
        QCOMPARE(screen->proxy()->rowCount(), 1);
        QCOMPARE(json::textOf(RecordListModel::recordOf(screen->proxy()->index(0, 0))->at("organization_name")),
                 QStringLiteral("acme plumbing"));
        // Nothing matches: an empty area, not the empty screen.
        QTest::keyClicks(field, QStringLiteral("zzz"));
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 0);
        QVERIFY(!screen->emptyView()->isVisible());
        QVERIFY(!screen->grid()->isVisible());
        // F5: the whole page again, the text stays in the field.
        QTest::keyClick(screen, Qt::Key_F5);
        // Ten rows are back although "ACMEzzz" is still in the field: the refresh drops the filter
        // but not the text.
        QTRY_COMPARE(screen->proxy()->rowCount(), 10);
        QCOMPARE(field->text(), QStringLiteral("ACMEzzz"));
        // The bar's refresh button does the same.
        QTest::keyClicks(field, QStringLiteral("x"));
        // Typing one more letter applies the filter again. Without this drop to 0, the wait for
        // ten rows after the button click would pass at once and prove nothing.
        QCOMPARE(screen->proxy()->rowCount(), 0);
        auto* refresh = screen->frame()->topBar()->findChild<QToolButton*>("refreshButton");
        QVERIFY(refresh);
        refresh->click();
        QTRY_COMPARE(screen->proxy()->rowCount(), 10);
    }

    void pagingAndStoredRows()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showCustomerViewScreen(QSize(700, 700));
        CustomerViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        QCOMPARE(screen->loader()->model()->rowCount(), 10);
        // Scrolling to the end of the grid appends the next page, until an empty page.
        for (int pages = 0; pages < 6 && !screen->loader()->atEnd(); ++pages) {
            // Read before scrolling, since moving the bar is what starts the next read. From 10
            // rows the count goes to 20, 30 and 35, and a further, empty page sets atEnd(), so
            // four passes are enough and the limit of six only stops a runaway loop.
            const int before = screen->loader()->model()->rowCount();
            QScrollBar* bar = screen->grid()->verticalScrollBar();
            bar->setValue(bar->maximum());
            // The last read adds no rows, so growth alone would time out there; atEnd() covers
            // that pass.
            QTRY_VERIFY(screen->loader()->model()->rowCount() > before || screen->loader()->atEnd());
            testsupport::settle();
        }
        QVERIFY(screen->loader()->atEnd());
        QCOMPARE(screen->loader()->model()->rowCount(), 35);

        // Seeded remote-access passwords never reach a store file, nor the rows in memory.
        testsupport::World::settle();
        for (int row = 0; row < 35; ++row)
            QVERIFY(!screen->loader()->model()->record(row).contains("password"));
        // Searches every file listed under the World's root, at any depth, rather than a known
        // store file, so a new file that picks up the marker text is caught too. A failure names
        // the file.
        QDirIterator files(world.root(), QDir::Files, QDirIterator::Subdirectories);
        int read = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("Seeded-Secret-"), qPrintable(file.fileName()));
            ++read;
        }
        // Guards against an empty pass: with no files found, the loop above would check nothing.
        QVERIFY(read > 0);
    }

    // Four states, two widths and two locales make 16 rows, named like "cards-700-en". Arabic
    // covers the right-to-left layout.
    void pictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("locale");
        for (const char* state : {"cards", "empty", "busy", "placeholder"})
            for (int width : {700, 1400})
                for (const char* locale : {"en", "ar"})
                    QTest::addRow("%s-%d-%s", state, width, locale) << state << width << locale;
    }
    void pictures()
    {
        QFETCH(QString, state);
        QFETCH(int, width);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        // Both overrides are needed: the first moves paging to fetchData, the second makes that
        // read yield no records.
        if (state == QLatin1String("empty")) {
            world.server().setOverride("api/getDataForChangedModels", {.status = 500});
            world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        } else if (state == QLatin1String("busy")) {
            world.server().setOverride("api/checkUpdatesSince", {.body = R"({"x":1})"});
        } else if (state == QLatin1String("placeholder")) {
            // The read held open here is checkUpdatesSince, not fetchData as in statusRule(), so
            // the wait below must look for the same path.
            world.server().setOverride("api/checkUpdatesSince", {.never = true});
        }
        auto shown = showCustomerViewScreen(QSize(width, 800), locale);
        CustomerViewScreen* screen = shown.screen;
        if (state == QLatin1String("placeholder"))
            QTRY_VERIFY(!world.server().requestsTo("api/checkUpdatesSince").isEmpty()); // the read that never ends is out
        else
            QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle(100);
        // Built from the same three parts as the row name, so each row has its own picture, such
        // as "customers-cards-700-en".
        const QString name = QStringLiteral("customers-%1-%2-%3").arg(state).arg(width).arg(locale);
        // The picture is of the whole root window, not only the screen inside it.
        QWidget* window = shown.root.get();
        if (state == QLatin1String("cards")) {
            QWidget* first = screen->grid()->cardAt(0);
            QUENRIDGE_VERIFY_PICTURE(window, name, first, first);
        } else if (state == QLatin1String("empty")) {
            QUENRIDGE_VERIFY_PICTURE(window, name, screen->emptyView()->addButton());
        } else if (state == QLatin1String("busy")) {
            QUENRIDGE_VERIFY_PICTURE(window, name, screen->errorPage());
        } else {
            QUENRIDGE_VERIFY_PICTURE(window, name, screen->placeholder());
        }
    }
};

QUENRIDGE_TEST_MAIN(TestCustomerViewScreen)
#include "tst_customer_view_screen.moc"
