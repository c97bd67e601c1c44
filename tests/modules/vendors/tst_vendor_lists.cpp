// The vendor, service and service-contact lists against the devserver: the status rule, columns, what
// a card shows, alternation over the shown list, search, a late answer, and pictures of every state.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/api_types.h"
#include "core/json.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/service_contact/service_contact_view_screen.h"
#include "modules/services/service_view_screen.h"
#include "modules/vendor/vendor_view_screen.h"
#include "modules/vendor/vendors_module.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"
#include "ui/root.h"
#include "ui/screen_frame.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "list_reload.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace {

// Takes the list names used in the data rows. Whatever is neither "vendors" nor "services" becomes
// the contact list, so a misspelt name in a row would quietly test contacts.
ModuleListScreen* makeList(const QString& which)
{
    if (which == QLatin1String("vendors"))
        return new VendorViewScreen;
    if (which == QLatin1String("services"))
        return new ServiceViewScreen;
    return new ServiceContactViewScreen;
}

// Has to branch exactly as makeList does. The tests clear or seed records by this model and then
// look at the screen from makeList, so a mismatch would prepare one list and show another.
QString modelOf(const QString& which)
{
    if (which == QLatin1String("vendors"))
        return VendorViewScreen::model;
    if (which == QLatin1String("services"))
        return ServiceViewScreen::model;
    return ServiceContactViewScreen::model;
}

// The factory holds the name by reference, so it is good for the length of this call and must not
// be kept for later.
testsupport::ShownScreen<ModuleListScreen> showVendorLists(const QString& which, QSize size, const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen([&which] { return makeList(which); }, {.size = size, .locale = locale});
}

// Picks a search attribute the way a user would, by its visible label, so the label must be the
// one shown in the menu.
void chooseAttribute(SearchFieldWithFilter* search, const QString& label)
{
    auto* menu = search->findChild<QComboBox*>("filterMenu");
    const int at = menu->findText(label);
    // A failed check leaves this helper only; the calling test carries on with the old attribute.
    QVERIFY(at >= 0);
    menu->setCurrentIndex(at);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent by
    // hand. Without it, code that listens for activated would not hear of the change.
    emit menu->activated(at);
}

// Reads through the proxy, so the row is a position in the list after the search, not in the
// loaded page. A missing record or key gives an empty string, which a comparison with a real name
// then reports.
QString shownName(ModuleListScreen* screen, int row, const char* key)
{
    const auto* record = RecordListModel::recordOf(screen->proxy()->index(row, 0));
    return record && record->contains(key) ? json::textOf(record->at(key)) : QString();
}

} // namespace

// Each test that talks to the server builds its own World and prepares it before showing a list,
// because the list may start reading as soon as it is shown. Qt Test runs the slots in order of
// declaration and takes the rows of a test from the slot with the same name and "_data".
class TestVendorLists : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of the tests, so the module is registered before the first screen is made.
    void initTestCase() { vendors::registerModule(); }

    // Three lists times four answers, twelve rows. The message column packs two expectations into
    // one string, such as "You have no vendors yet.|NEW VENDORS"; busy rows leave it empty because
    // they return before it is read.
    void statusRule_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("message");
        // Both string lists are indexed by the counter that runs along with the loop below, so
        // their order must stay vendors, services, contacts.
        const QStringList messages{"You have no vendors yet.", "You have no services yet.", "You have no service contacts yet."};
        const QStringList buttons{"NEW VENDORS", "NEW SERVICES", "NEW SERVICE CONTACTS"};
        int at = 0;
        for (const char* list : {"vendors", "services", "contacts"}) {
            QTest::addRow("%s 200 empty", list) << list << "200 empty" << false << messages[at] + "|" + buttons[at];
            QTest::addRow("%s 300", list) << list << "300" << false << messages[at] + "|" + buttons[at];
            QTest::addRow("%s 400", list) << list << "400" << true << QString();
            QTest::addRow("%s not a list", list) << list << "not a list" << true << QString();
            ++at;
        }
    }
    void statusRule()
    {
        QFETCH(QString, list);
        QFETCH(QString, answer);
        QFETCH(bool, busy);
        QFETCH(QString, message);
        testsupport::World world;
        QVERIFY(world.ready());
        const QString model = modelOf(list);
        // Each branch spoils a different stage: the stored records, the two data calls, the update
        // check, or the cached page. The last one writes under the model name plus "F0P1", the key
        // form the loader uses for its first page, so the list finds the bad page there.
        if (answer == QLatin1String("200 empty")) {
            world.server().store().records(model).clear();
        } else if (answer == QLatin1String("300")) {
            // Both data calls fail with 500 while the update check is left alone. The expected
            // outcome is the same empty view as for a successful answer with no records.
            world.server().setOverride("api/getDataForChangedModels", {.status = 500});
            world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        } else if (answer == QLatin1String("400")) {
            // The body is valid JSON but has no "data" member, and that alone must lead to the
            // busy page.
            world.server().setOverride("api/checkUpdatesSince", {.body = R"({"x":1})"});
        } else {
            // A cached page whose "data" is not a list.
            QCoro::waitFor(HiveService::writeData(model + QStringLiteral("F0P1"),
                                                  boost::json::object{{"data", boost::json::object{{"data", 5}}}}, session::Work::now()));
        }
        auto shown = showVendorLists(list, QSize(700, 800));
        ModuleListScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        if (busy) {
            // The pointer is null as long as no error page was made, so it is tested before its
            // visibility.
            QVERIFY(screen->errorPage() && screen->errorPage()->isVisible());
            QVERIFY(!screen->frame()->isVisible()); // no bar, no menu
            return;
        }
        // Asks for no error page at all, not merely a hidden one.
        QVERIFY(!screen->errorPage());
        QVERIFY(screen->emptyView()->isVisible());
        // The label holds rich text, so it is turned into plain text first and the comparison does
        // not depend on markup. Section 0 of the packed string is the sentence, section 1 the
        // button text.
        QCOMPARE(QTextDocumentFragment::fromHtml(screen->emptyView()->messageLabel()->text()).toPlainText(), message.section('|', 0, 0));
        QCOMPARE(screen->emptyView()->addButton()->text(), message.section('|', 1, 1));
        QVERIFY(!screen->searchField()->isVisible());
        QVERIFY(!screen->grid()->isVisible());
    }

    void columns_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The first pair spells out its type so that the bare braces after it can be read as pairs
        // too. With three lists and three widths this makes nine rows.
        for (const char* list : {"vendors", "services", "contacts"})
            for (auto [width, columns] : {std::pair{349, 1}, {700, 2}, {1400, 4}})
                QTest::addRow("%s %d", list, width) << list << width << columns;
    }
    void columns()
    {
        QFETCH(QString, list);
        QFETCH(int, width);
        QFETCH(int, columns);
        // Checks the rule by itself first, then the grid built from it, so a failure tells a wrong
        // rule from a grid that does not follow it.
        QCOMPARE(ModuleListScreen::familyColumns(width), columns);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showVendorLists(list, QSize(width, 800));
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        testsupport::settle();
        QCOMPARE(shown.screen->grid()->columnCount(), columns);
        QCOMPARE(shown.screen->grid()->cardSize().height(), list == QLatin1String("contacts") ? 180 : 150);
        QVERIFY(shown.screen->searchField()->isVisible());
        QVERIFY(!shown.screen->emptyView()->isVisible());
    }

    // The first vendor page: what the cards show, the colours by position in the shown list, a search in
    // capitals on "Name", then "Phone", then closed.
    void vendorCardsAndSearch()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showVendorLists(QStringLiteral("vendors"), QSize(1400, 900));
        ModuleListScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        // This is the model name followed by "F0P1", the same key that statusRule writes its bad
        // page to.
        QCOMPARE(screen->loader()->dataKey(1), QStringLiteral("VendorFormF0P1"));
        QCOMPARE(screen->proxy()->rowCount(), 10);
        // The cast is unchecked and holds because this screen is the vendor list. The card is
        // looked up anew at each call, so after a search the row counts within the hits.
        const auto card = [screen](int row) { return static_cast<VendorCard*>(screen->grid()->cardAt(row)); };
        // The server answers the newest first: ids 12 down to 3.
        const auto ofId = [&](int id) { return card(12 - id); };
        // Rows 0, 2 and 4 are dark, rows 1 and 3 light.
        for (int row = 0; row < 5; ++row)
            QCOMPARE(card(row)->isDark(), row % 2 == 0);
        // Id 12 is row 12 - 12 = 0 and id 3 is row 9, the last of the ten. This mapping holds for
        // the unfiltered list, so the checks by id come before the search.
        QCOMPARE(ofId(12)->title(), QStringLiteral("Pioneer Hardware"));
        QCOMPARE(ofId(12)->date(), QStringLiteral("2024-03-12"));
        QCOMPARE(ofId(11)->title(), QStringLiteral("N/A"));       // null name
        QCOMPARE(ofId(3)->email(), QStringLiteral("N/A"));        // no e-mail
        QCOMPARE(ofId(4)->phone(), QStringLiteral("N/A"));        // no phone
        QCOMPARE(ofId(5)->date(), QString());                     // no creation date
        QCOMPARE(ofId(6)->date(), QString());                     // not a date-time
        QCOMPARE(ofId(7)->phone(), QStringLiteral("4165550107")); // a number in its text form

        SearchFieldWithFilter* search = screen->searchField();
        search->findChild<QToolButton*>("searchButton")->click();
        auto* field = search->findChild<QLineEdit*>("searchField");
        QCOMPARE(field->placeholderText(), QStringLiteral("Search by Name..."));
        QTest::keyClicks(field, QStringLiteral("HARBOUR"));
        testsupport::settle();
        // "HARBOUR" finds "Harbour Paints", so case is ignored. The hit stood in row 3, a light
        // row, before the search moved it to row 0.
        QCOMPARE(screen->proxy()->rowCount(), 1);
        QCOMPARE(shownName(screen, 0, "name"), QStringLiteral("Harbour Paints"));
        QVERIFY(card(0)->isDark()); // the fourth vendor is first of the shown list now
        chooseAttribute(search, QStringLiteral("Phone"));
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 0); // the same text over the phones
        QVERIFY(!screen->grid()->isVisible());
        QVERIFY(!screen->emptyView()->isVisible()); // no hits: an empty body, not the empty screen
        // Without clearing, the keys would be added to the old text and the search would be for
        // "HARBOUR0105".
        field->clear();
        QTest::keyClicks(field, QStringLiteral("0105"));
        // Read straight after the keys with no settling, so the proxy has to filter as the text
        // changes.
        QCOMPARE(screen->proxy()->rowCount(), 1);
        QCOMPARE(shownName(screen, 0, "name"), QStringLiteral("Summit Tools"));
        // The text is still "0105" here; closing the search must itself bring back all ten rows.
        search->findChild<QToolButton*>("closeButton")->click();
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 10);
    }

    // Both lists run against one World, one after the other. Neither part changes the server, so
    // the second starts from the same records.
    void serviceAndContactCards()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto services = showVendorLists(QStringLiteral("services"), QSize(1400, 900));
        QTRY_VERIFY(!services.screen->loader()->isLoading());
        testsupport::settle();
        const auto serviceCard = [&](int row) { return static_cast<ServiceCard*>(services.screen->grid()->cardAt(row)); };
        QCOMPARE(serviceCard(0)->look().fill, ColorManager::primaryBTNColorYellow);
        QCOMPARE(serviceCard(1)->look().fill, ColorManager::white);
        QCOMPARE(serviceCard(2)->look().fill, ColorManager::primaryBTNColorYellow);
        // Newest first: ids 6 down to 1.
        QCOMPARE(serviceCard(5)->value("Type"), QStringLiteral("Weekly"));
        // Row and id add up to 6, so row 4 is id 2 and row 1 is id 5.
        QCOMPARE(serviceCard(4)->value("Type"), QStringLiteral("quarterly"));
        // The dollar sign stays in front of the placeholder when there is no price.
        QCOMPARE(serviceCard(3)->value("Price"), QStringLiteral("$N/A"));
        QCOMPARE(serviceCard(1)->value("Category"), QStringLiteral("N/A"));
        QCOMPARE(serviceCard(1)->value("Price"), QStringLiteral("$15"));
        // The search on the price finds amounts as text.
        SearchFieldWithFilter* search = services.screen->searchField();
        search->findChild<QToolButton*>("searchButton")->click();
        chooseAttribute(search, QStringLiteral("Price"));
        QTest::keyClicks(search->findChild<QLineEdit*>("searchField"), QStringLiteral("80."));
        QCOMPARE(services.screen->proxy()->rowCount(), 1);
        // The proxy count is current at once, but the cards are read after settling, when the grid
        // has had time to follow.
        testsupport::settle();
        QCOMPARE(serviceCard(0)->value("Name"), QStringLiteral("Gutter Check"));
        QCOMPARE(serviceCard(0)->look().fill, ColorManager::primaryBTNColorYellow);
        // Closes the services window before the next list opens. The serviceCard lambda reaches
        // into that screen and must not be called from here on.
        services.root.reset();

        auto contacts = showVendorLists(QStringLiteral("contacts"), QSize(1400, 900));
        QTRY_VERIFY(!contacts.screen->loader()->isLoading());
        testsupport::settle();
        const auto contactCard = [&](int row) { return static_cast<ServiceContactCard*>(contacts.screen->grid()->cardAt(row)); };
        // Contacts do not alternate: rows 1 and 3 are yellow here, where the service list has
        // white in row 1.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(contactCard(row)->look().fill, ColorManager::primaryBTNColorYellow);
        // Newest first: ids 4 down to 1.
        QCOMPARE(contactCard(3)->value("date"), QStringLiteral("2024-03-05"));
        // Row 1 is id 3. A missing company shows the placeholder, while a missing date leaves the
        // text empty.
        QCOMPARE(contactCard(1)->value("company"), QStringLiteral("N/A"));
        QCOMPARE(contactCard(1)->value("date"), QString());
        QCOMPARE(contactCard(0)->value("what_for"), QStringLiteral("N/A"));
        // The search was never opened here, so the hint has to be set from the start.
        QCOMPARE(contacts.screen->searchField()->findChild<QLineEdit*>("searchField")->placeholderText(),
                 QStringLiteral("Search by Name..."));
    }

    // An answer that comes after the list has closed is dropped without touching it.
    // A refresh that goes to the server (its page gone from the cache) keeps the cards and the search
    // field until the answer replaces them.
    void refreshKeepsCards_data()
    {
        QTest::addColumn<QString>("which");
        for (const char* which : {"vendors", "services", "contacts"})
            QTest::newRow(which) << QString::fromLatin1(which);
    }
    void refreshKeepsCards()
    {
        QFETCH(QString, which);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showVendorLists(which, QSize(700, 800));
        ModuleListScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle(50);
        const int rows = screen->proxy()->rowCount();
        // There must be cards on show beforehand, or keeping them through the reload would prove
        // nothing.
        QVERIFY(rows > 0 && screen->grid()->isVisible());
        // The refresh is handed over as a call, so the helper decides when it happens; the row
        // count is what it has to compare with.
        testsupport::checkReloadKeepsCards(
            world, screen, [screen] { screen->refresh(); }, rows);
    }

    void lateAnswerDropped()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The 300 ms delay opens the gap in which the screen is deleted. The body is a well-formed
        // empty answer, so the timing is what is being tested and not the content.
        world.server().setOverride("api/checkUpdatesSince",
                                   {.status = 200, .body = R"({"data":[]})", .delay = std::chrono::milliseconds(300)});
        // Made before the list is shown, so it is in place before the first request goes out.
        const testsupport::RepliesSeen replies(world.server());
        auto shown = showVendorLists(QStringLiteral("vendors"), QSize(700, 800));
        // Shows that the list is still waiting when it is deleted on the next line.
        QVERIFY(shown.screen->placeholder()->isVisible());
        delete shown.screen.data();
        // The read was sent and its answer comes after the screen is gone: nothing may touch it.
        QTRY_VERIFY(!world.server().requestsTo("api/checkUpdatesSince").isEmpty());
        // The delayed answer must have gone out before the test moves on, otherwise the case it is
        // about would not have happened.
        QVERIFY(replies.allAnswered("api/checkUpdatesSince"));
        // The program goes on: a new list reads and shows its rows.
        world.server().clearOverrides();
        auto again = showVendorLists(QStringLiteral("vendors"), QSize(700, 800));
        QTRY_VERIFY(!again.screen->loader()->isLoading());
        QVERIFY(again.screen->proxy()->rowCount() > 0);
    }

    // Three lists in two locales with five pictures each, thirty rows. Cards are taken at 349 and
    // 1400, which columns_data gives as one and four columns; the other states use 700.
    void pictures_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("locale");
        for (const char* list : {"vendors", "services", "contacts"})
            for (const char* locale : {"en", "ar"}) {
                QTest::addRow("%s-cards-349-%s", list, locale) << list << "cards" << 349 << locale;
                QTest::addRow("%s-cards-1400-%s", list, locale) << list << "cards" << 1400 << locale;
                for (const char* state : {"loading", "empty", "busy"})
                    QTest::addRow("%s-%s-700-%s", list, state, locale) << list << state << 700 << locale;
            }
    }
    void pictures()
    {
        QFETCH(QString, list);
        QFETCH(QString, state);
        QFETCH(int, width);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        // The "cards" state has no branch, so the server answers with its ordinary records.
        if (state == QLatin1String("empty"))
            world.server().store().records(modelOf(list)).clear();
        else if (state == QLatin1String("busy"))
            world.server().setOverride("api/checkUpdatesSince", {.body = R"({"x":1})"});
        else if (state == QLatin1String("loading"))
            world.server().setOverride("api/checkUpdatesSince", {.never = true});
        auto shown = showVendorLists(list, QSize(width, 800), locale);
        ModuleListScreen* screen = shown.screen;
        // This read gets no answer, so waiting for loading to end would time out. Seeing the
        // request at the server is the sign that the picture can be taken.
        if (state == QLatin1String("loading"))
            QTRY_VERIFY(!world.server().requestsTo("api/checkUpdatesSince").isEmpty()); // the read that never ends is out
        else
            QTRY_VERIFY(!screen->loader()->isLoading());
        // The empty or busy view shows once the list's sync has answered.
        if (state == QLatin1String("empty"))
            QTRY_VERIFY(screen->emptyView() && screen->emptyView()->isVisible());
        else if (state == QLatin1String("busy"))
            QTRY_VERIFY(screen->errorPage() && screen->errorPage()->isVisible());
        testsupport::settle(100);
        // Gives the same text as the row name, for example "vendors-empty-700-ar", so a failed row
        // and its picture are easy to match.
        const QString name = QStringLiteral("%1-%2-%3-%4").arg(list, state).arg(width).arg(locale);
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

// The test class is declared in this .cpp, so its moc output is included below, after the class;
// without it the Q_OBJECT parts would have no definition.
QUENRIDGE_TEST_MAIN(TestVendorLists)
#include "tst_vendor_lists.moc"
