// The customer portal's tickets against the devserver, signed in as the seeded customer: the list's
// body and key, newest first, its cards, the search, the empty view on a refused read; the details with
// "N/A" for a missing subject, "Loading" until the priorities arrive, pictures only and inert pictures
// in notes.
#include "test_main.h"
#include "core/clock.h"
#include "core/json.h"
#include "modules/customer_ticket/customer_ticket_create_screen.h"
#include "modules/customer_ticket/customer_ticket_details_screen.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/customer_ticket/customer_ticket_view_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_media_screens.h"
#include "modules/ticket/tickets_module.h"
#include "shared/components/constants.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "shared/notes/notes_list.h"
#include "widgets/search/search_field_with_filter.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <functional>

namespace {

// The unique_ptr keeps the window alive for as long as the test holds this struct. The QPointer
// reads null once the screen is deleted, so a closed screen can't be used through a dangling
// pointer.
struct List {
    std::unique_ptr<ui::Root> root;
    QPointer<CustomerTicketViewScreen> screen;
};

// Returns without waiting for the first read, so callers wait for loader()->isLoading() to turn
// false before they look at rows. The World must be up before this call, as the screen reads from
// its server.
List showList(QSize size = QSize(1000, 800), const QString& locale = QStringLiteral("en"))
{
    List shown{testsupport::makeRoot(size, locale), nullptr};
    shown.screen = new CustomerTicketViewScreen;
    shown.root->setHome(shown.screen);
    return shown;
}

// Goes through the proxy, so row 0 is the first row after sorting and searching, not the first
// record of the model. The pointer can be null while no such row exists, which newTicket checks
// before reading it.
const boost::json::object* rowAt(const CustomerTicketViewScreen* screen, int row)
{
    return RecordListModel::recordOf(screen->proxy()->index(row, 0));
}

// Picks an attribute the way a user would. Qt emits activated only for a user's choice and not for
// setCurrentIndex, so the signal is sent by hand. A missing label gives index -1; the QVERIFY then
// ends only this helper, and the calling test goes on with its failure recorded.
void chooseAttribute(SearchFieldWithFilter* search, const QString& label)
{
    auto* menu = search->findChild<QComboBox*>("filterMenu");
    const int at = menu->findText(label);
    QVERIFY(at >= 0);
    menu->setCurrentIndex(at);
    emit menu->activated(at);
}

// The same pairing as List for the details screen: an owning root, and a guarded pointer that goes
// null when the screen is deleted.
struct Details {
    std::unique_ptr<ui::Root> root;
    QPointer<CustomerTicketDetailsScreen> screen;
};

// Puts an empty widget at the bottom of the navigator and pushes the details on top of it. The
// push is started but not awaited, so the caller gets the screen in its earliest state, which
// details() needs to see "Loading".
Details showDetails(const boost::json::object& record, const QString& locale = QStringLiteral("en"))
{
    Details shown{testsupport::makeRoot(QSize(900, 1300), locale), nullptr};
    shown.root->setHome(new QWidget);
    shown.screen = new CustomerTicketDetailsScreen(record);
    QCoro::Task<QVariant> pushed = shown.root->navigator()->push(shown.screen);
    Q_UNUSED(pushed);
    return shown;
}

} // namespace

// Each test starts its own World, so edits to the store, overrides and held paths don't reach the
// next test. The clock isn't part of the World, which is why cleanup() resets it.
class TestCustomerTickets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tickets::registerModule(); }
    // Qt Test runs this after every test function, also after one that a failed check ended early.
    // A reset at the end of listAndSearch would be skipped in that case and leave its fixed time
    // to the later tests.
    void cleanup() { Clock::setNow(std::nullopt); }

    void bodyKeyAndColumns()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // Compares the serialised text, so the order of the keys and the empty arrays count as
        // well as the values. The creator is sent as the string "3" inside an array.
        QCOMPARE(
            QString::fromStdString(json::serialize(CustomerTicketViewScreen::listBody(1))),
            QStringLiteral(
                R"({"model":"Ticket","page":1,"filters":[{"value":["3"],"attribute":"creator_id"}],"sorting":[],"search":[],"period":[]})"));
        // The key holds both the user's id (3) and the page (P1), so another user or another page
        // gets a different key.
        QCOMPARE(CustomerTicketViewScreen::dataKey(1), QStringLiteral("TicketModelIdCreator_id3P1"));
        // The narrow and the wide case, then width 0, which must still give one column and not
        // zero.
        QCOMPARE(CustomerTicketViewScreen::columnsForWidth(349), 1);
        QCOMPARE(CustomerTicketViewScreen::columnsForWidth(1000), 2);
        QCOMPARE(CustomerTicketViewScreen::columnsForWidth(0), 1);
    }

    // The user's own tickets, newest first; the cards; the search over ticket numbers and titles.
    void listAndSearch()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // Ticket records carry no "title"; two numbers hold "ab" in either case.
        for (auto& entry : world.server().store().records(QStringLiteral("Ticket")))
            entry.as_object().erase("title");
        // One number in capitals and one in small letters, so the search for "ab" below finds both
        // only if it ignores case.
        world.server().store().edit(QStringLiteral("Ticket"), QStringLiteral("5"), {{"ticket_number", "XAB-5"}});
        world.server().store().edit(QStringLiteral("Ticket"), QStringLiteral("6"), {{"ticket_number", "xab-6"}});
        // Ticket 5 was created at 12:00 on 12 December and the clock stands at 00:00 on the 14th.
        // The 36 hours make one whole day, so its card must say 1; rounding up would give 2. The
        // time is fixed before the screen exists, so the cards are built with it.
        Clock::setNow(QDateTime::fromString(QStringLiteral("2026-12-14T00:00:00Z"), Qt::ISODate));
        auto shown = showList();
        auto* screen = shown.screen.data();
        QCOMPARE(constants::currentScreen().value_or(QString()), QStringLiteral("TicketCustomer"));
        // The list and the priority names arrive separately. The card checks need both: without
        // the names the badge could not yet read "Low".
        QTRY_VERIFY(!screen->loader()->isLoading());
        QTRY_VERIFY(!screen->priorityNames.empty());
        const int rows = screen->proxy()->rowCount();
        QCOMPARE(rows, 10);
        for (int row = 0; row < rows; ++row)
            QCOMPARE(json::textOf(rowAt(screen, row)->at("creator_id")), QStringLiteral("3"));
        // Compares the stamps as text, which gives the order in time because they are written from
        // year down to seconds in one format. Equal stamps are allowed.
        for (int row = 1; row < rows; ++row)
            QVERIFY(json::textOf(rowAt(screen, row - 1)->at("created_at")) >= json::textOf(rowAt(screen, row)->at("created_at")));
        testsupport::settle(100);
        // The cast gives null both when there is no card yet and when the card is of another type,
        // so the QVERIFY after it covers both.
        auto* first = qobject_cast<CustomerTicketCard*>(screen->grid()->cardAt(0));
        QVERIFY(first);
        QCOMPARE(first->number(), QStringLiteral("XAB-5")); // created 2026-12-12 12:00
        QCOMPARE(first->days(), QStringLiteral("1 days"));  // 36 hours
        QCOMPARE(first->statusBadge(), QStringLiteral("Closed"));
        QCOMPARE(first->priorityBadge(), QStringLiteral("Low"));
        QCOMPARE(first->type(), QStringLiteral(" repair ")); // a leading space: unchanged
        // Taken before the search changes the rows. The fixed clock keeps the day counts on the
        // cards the same from run to run.
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "customer-tickets-en", screen->grid());

        SearchFieldWithFilter* search = screen->searchField();
        QVERIFY(search->isVisible());
        // No attribute has been chosen yet, so what is typed next must be matched against the
        // ticket numbers.
        QCOMPARE(search->selectedFilterKey(), QStringLiteral("ticket_number"));
        search->findChild<QToolButton*>("searchButton")->click();
        auto* field = search->findChild<QLineEdit*>("searchField");
        // Sends the text key by key, so the search runs through the field's own typing signals and
        // not through a value set from code.
        QTest::keyClicks(field, QStringLiteral("ab"));
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 2);
        // Changes the attribute while "ab" is still in the field, so the same text is now matched
        // against the titles. They were erased above, so no row may match: a record without the
        // key counts as no hit.
        chooseAttribute(search, QStringLiteral("Title"));
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 0);
        // Closing the search must lift the filter as well as hide the field, so all ten rows come
        // back.
        search->findChild<QToolButton*>("closeButton")->click();
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 10);
    }

    // Every reload (the bar's refresh button, F5, the reload after a created ticket) keeps the cards
    // and the search field with its text until the new list replaces them, also while it waits for the
    // server; the new list then holds the ticket the server took meanwhile, newest first, in place of
    // the search result.
    void reloadKeepsCards()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        auto shown = showList();
        auto* screen = shown.screen.data();
        // Qt matches window shortcuts only in the active window, so the test waits for activation
        // before it relies on F5.
        shown.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.root.get()));
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle(100);
        QVERIFY(screen->grid()->isVisible() && screen->grid()->cardAt(0));
        SearchFieldWithFilter* search = screen->searchField();
        search->findChild<QToolButton*>("searchButton")->click();
        auto* field = search->findChild<QLineEdit*>("searchField");

        // A reload may ask through more than one of these paths. Holding all of them keeps the
        // test independent of which request comes first.
        const QStringList reads = {"api/checkUpdatesSince", "api/getDataForChangedModels", "api/fetchData"};
        // Each label is passed on to QVERIFY2, so a failure names the kind of reload. The last
        // entry calls its method by name: it must stay a slot or an invokable method, or
        // invokeMethod returns false.
        const QList<std::pair<const char*, std::function<void()>>> reloads = {
            {"refresh button", [screen] { screen->findChild<QToolButton*>("refreshButton")->click(); }},
            {"F5", [field] { QTest::keyClick(field, Qt::Key_F5); }},
            {"created ticket", [screen] { QVERIFY(QMetaObject::invokeMethod(screen, "reloadAfterCreate")); }},
        };
        for (const auto& [how, reload] : reloads) {
            // A search for the newest ticket's number, typed before the reload.
            const QString typed = json::textOf(screen->loader()->model()->record(0).at("ticket_number"));
            // Selects the text of the previous round so that typing replaces it. Without this the
            // new number would be appended to the old one and find nothing.
            field->selectAll();
            QTest::keyClicks(field, typed);
            testsupport::settle();
            const int rows = screen->loader()->model()->rowCount();
            const int found = screen->proxy()->rowCount();
            // The search must have hidden some rows and kept at least one; otherwise the later
            // comparisons couldn't tell the search result from the whole list.
            QVERIFY(found >= 1 && found < rows);
            // Built from the row count: with 10 rows loaded the ticket is called NEW-10.
            const QString number = QStringLiteral("NEW-%1").arg(rows);
            // Written straight into the server's store, past the app, so the list can learn of the
            // ticket only through the reload.
            world.server().store().create(QStringLiteral("Ticket"),
                                          {{"creator_id", 3}, {"ticket_number", number.toStdString()}, {"subject", "Reloaded"}});
            // Drops the stored copy of page 1. With it in place a reload could be served from
            // local data and never show what the screen does while it waits for the server.
            QCoro::waitFor(HiveService::deleteData(screen->loader()->dataKey(1), session::Work::now()));
            // A new spy in each round, made before the reload starts, so its count begins at zero
            // and misses no signal.
            QSignalSpy reloaded(screen->loader(), &RecordListLoader::reloaded);
            for (const QString& path : reads)
                world.server().hold(path);
            reload();
            // Waits until a request has reached the server and is held there. Only then is the
            // reload really under way, and the checks below mean something.
            QTRY_VERIFY2(world.server().heldCount(reads[0]) + world.server().heldCount(reads[1]) + world.server().heldCount(reads[2]) > 0,
                         how);
            testsupport::settle(100);
            QVERIFY2(!screen->placeholder()->isVisible(), how);
            QVERIFY2(screen->grid()->isVisible() && screen->grid()->cardAt(0) && screen->grid()->cardAt(0)->isVisible(), how);
            // The search result is still in place and no reload has been announced, so nothing was
            // cleared when the request went out.
            QCOMPARE(screen->proxy()->rowCount(), found);
            QCOMPARE(reloaded.count(), 0);
            QVERIFY2(search->isVisible(), how);
            QCOMPARE(field->text(), typed);
            for (const QString& path : reads)
                world.server().release(path);
            QTRY_VERIFY2(json::textOf(screen->loader()->model()->record(0).at("ticket_number")) == number, how);
            // One signal for the whole reload, even if it took several requests.
            QTRY_COMPARE(reloaded.count(), 1);
            QVERIFY2(!screen->loader()->isLoading(), how);
            QVERIFY2(!screen->placeholder()->isVisible(), how);
            QCOMPARE(screen->proxy()->rowCount(), screen->loader()->model()->rowCount()); // the whole list, not the search result
            // The text stays although the filter no longer applies, so the field and the rows
            // differ until something is typed again. The next round relies on this when it selects
            // and replaces the text.
            QCOMPARE(field->text(), typed);
        }
    }

    // The picture is the only check of the right-to-left layout, so the test first waits for the
    // rows and for the priority names that the cards show.
    void arabicList()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        auto shown = showList(QSize(720, 800), QStringLiteral("ar"));
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        QTRY_VERIFY(!shown.screen->priorityNames.empty());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "customer-tickets-ar", shown.screen->grid());
    }

    // A refused read shows the empty view, whose button opens the new-ticket form.
    void refusedReadIsEmpty()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // Both read paths refuse, so the result doesn't depend on which of them the loader takes.
        world.server().setOverride("api/getDataForChangedModels", {.status = 400});
        world.server().setOverride("api/fetchData", {.status = 400, .body = R"({"data":[]})"});
        auto shown = showList();
        auto* screen = shown.screen.data();
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        // A 400 on the list counts as "no tickets", not as an error, so the user sees the empty
        // view with its button.
        QVERIFY(!screen->loader()->hasError());
        QVERIFY(screen->emptyView()->isVisible());
        QVERIFY(screen->emptyView()->addButton());
        screen->emptyView()->addButton()->click();
        testsupport::settle();
        QCOMPARE(shown.root->navigator()->topScreen()->objectName(), QStringLiteral("CustomerTicketCreateScreen"));
    }

    // "N/A" without a subject; "Loading" until the priority names arrive; pictures only; pictures in
    // notes open nothing.
    void details()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // The delay of 300 ms leaves a gap in which "Loading" can be seen. It has to be set before
        // the screen is opened, as the names are asked for from there.
        world.server().setOverride("api/getTicketPriority",
                                   {.status = 200, .body = R"({"1":"low"})", .delay = std::chrono::milliseconds(300)});
        // Takes a copy of the stored record, so erasing the subject changes only what the screen
        // is given and not the server's data.
        boost::json::object record = *world.server().store().find(QStringLiteral("Ticket"), QStringLiteral("5"));
        record.erase("subject");
        auto shown = showDetails(record);
        auto* s = shown.screen.data();
        QCOMPARE(s->shown("subject"), QStringLiteral("N/A"));
        // Checked at once, without running the event loop in a retry. The next line does retry,
        // and expects the server's "low" with a capital letter.
        QCOMPARE(s->shown("Priority"), QStringLiteral("Loading"));
        QTRY_COMPARE(s->shown("Priority"), QStringLiteral("Low"));
        QCOMPARE(s->shown("Type"), QStringLiteral(" repair "));
        QCOMPARE(s->shown("Last Updated"), QStringLiteral("2026-12-12 12:00"));
        QCOMPARE(s->findChildren<ticketparts::MediaThumbnail*>().size(), 2);
        // Looks for the widgets themselves and not for their visibility: videos and files must not
        // be built at all on the customer's screen.
        QVERIFY(s->findChildren<ChewieVideoWidget*>().isEmpty());
        QVERIFY(!s->findChild<QWidget*>("fileRow"));
        QTRY_VERIFY(!s->isLoading());
        QCOMPARE(s->notesPanel()->cardCount(), 2);
        // Each thumbnail loads by itself, so the test waits for every one before the picture is
        // compared.
        for (auto* picture : s->findChildren<ticketparts::MediaThumbnail*>())
            QTRY_VERIFY(picture->isLoaded());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "customer-ticket-details-en", s->findChild<QWidget*>("mediaBox"));
        auto* list = s->notesPanel()->findChild<notes::NotesView*>();
        QVERIFY(list);
        // Sends the view's signal directly instead of aiming a click at a spot inside a note. The
        // relative path is resolved against the delegate's base, so the signal carries a full
        // address. The details must still be on top afterwards.
        emit list->pictureClicked(list->noteDelegate()->tenantBase().resolved(QUrl(QStringLiteral("storage/tickets/error-dialog.png"))));
        testsupport::settle();
        QCOMPARE(shown.root->navigator()->topScreen(), s);
        // A picture of the media column opens it in full.
        emit s->findChildren<ticketparts::MediaThumbnail*>().at(0)->clicked();
        testsupport::settle();
        QVERIFY(qobject_cast<MediaImageScreen*>(shown.root->navigator()->topScreen()));
    }

    // Both choices empty: both messages, nothing sent. A refused create keeps the form with its input;
    // the retry sends only what is not stored yet, the form closes and the list shows the ticket.
    void newTicket()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        auto list = showList();
        QTRY_VERIFY(!list.screen->loader()->isLoading());
        auto* form = new CustomerTicketCreateScreen;
        // Connects the form to the list as the receiver, so the stored ticket triggers a new read
        // and the connection ends when the list is deleted.
        connect(form, &CustomerTicketCreateScreen::created, list.screen.data(), &CustomerTicketViewScreen::fetchData);
        QCoro::Task<QVariant> pushed = list.root->navigator()->push(form);
        Q_UNUSED(pushed);
        // The choices come from the server. Before they arrive findData() would return -1 and the
        // fields would stay empty.
        QTRY_VERIFY(form->typeField()->count() > 0 && form->priorityField()->count() > 0);
        // waitFor runs the event loop until the attempt has finished, so the checks after it need
        // no retries. All three messages are expected, so the validation doesn't stop at the first
        // empty field.
        QCoro::waitFor(form->createTicket());
        QCOMPARE(form->errorOf("Subject"), QStringLiteral("Please enter a subject"));
        QCOMPARE(form->errorOf("Type"), QStringLiteral("Please select a type"));
        QCOMPARE(form->errorOf("Priority"), QStringLiteral("Please select a priority"));
        QVERIFY(world.server().requestsTo("api/create").isEmpty());

        QTest::keyClicks(form->subjectField(), QStringLiteral("Scanner jams"));
        form->contentField()->setPlainText(QStringLiteral("Line one\nLine two"));
        // Chosen by the stored value and not by the label, so the test doesn't depend on the
        // wording or the order of the entries.
        form->typeField()->setCurrentIndex(form->typeField()->findData(QStringLiteral("support")));
        form->priorityField()->setCurrentIndex(form->priorityField()->findData(QStringLiteral("3")));
        for (const char* name : {"one.png", "two.png", "three.png"}) {
            const QString path = world.filePath(QString::fromLatin1(name));
            // two.png is attached but never written. That gives three picks of which only two can
            // be uploaded.
            if (QLatin1String(name) != QLatin1String("two.png")) {
                // The file is closed when this block ends, so its content is on disk before the
                // upload reads it.
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("\x89PNG picture");
            }
            form->attachments()->addCaptured(false, path);
        }
        // Refuses only the last step: the pictures are uploaded first, then the create request
        // fails. This is the state from which the retry must not upload again.
        world.server().setOverride("api/create", {.status = 422, .body = R"({"message":"The subject is taken."})"});
        QCoro::waitFor(form->createTicket());
        QCOMPARE(list.root->navigator()->topScreen(), form);
        QCOMPARE(form->subjectField()->text(), QStringLiteral("Scanner jams"));
        // All three picks stay in the form, also the one whose file doesn't exist.
        QCOMPARE(form->attachments()->newImages().size(), 3);
        QCOMPARE(world.server().requestsTo("api/upload-image").size(), 2);
        world.server().clearOverride("api/create");
        // The retry has to reuse the results of the first two uploads. The upload count stays at 2
        // and the body still names two images.
        QCoro::waitFor(form->createTicket());
        QCOMPARE(world.server().requestsTo("api/upload-image").size(), 2); // nothing sent twice
        const auto sent = world.server().requestsTo("api/create");
        // Counts the refused request as well as the retry, so last() is the one that was stored.
        QCOMPARE(sent.size(), 2);
        const auto body = sent.last().json()->as_object();
        QCOMPARE(body.at("images").as_array().size(), 2u);
        QCOMPARE(body.at("content"), boost::json::value("Line one\nLine two"));
        // The first ten characters are exactly {"images": and so prove that this key comes first
        // in the body.
        QCOMPARE(QString::fromStdString(json::serialize(body)).left(10), QStringLiteral(R"({"images":)"));
        QCOMPARE(sent.last().query.queryItemValue("model"), QStringLiteral("CustomerTicket"));
        QTRY_VERIFY(list.root->navigator()->topScreen() == list.screen.data());
        // The subject reaches row 0 only after the created signal has made the list read again.
        // rowAt is called anew on each try, because the row can be missing while the list is being
        // replaced.
        QTRY_VERIFY(rowAt(list.screen, 0) && json::textOf(rowAt(list.screen, 0)->at("subject")) == QStringLiteral("Scanner jams"));
    }

    void newTicketPictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    // Submits with a subject but without type and priority, so the picture shows the form together
    // with its two messages.
    void newTicketPictures()
    {
        QFETCH(QString, locale);
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(900, 1000), locale);
        auto* form = new CustomerTicketCreateScreen;
        root->setHome(form);
        QTRY_VERIFY(form->typeField()->count() > 0 && form->priorityField()->count() > 0);
        QTest::keyClicks(form->subjectField(), QStringLiteral("Scanner jams"));
        QCoro::waitFor(form->createTicket());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(root.get(), QStringLiteral("customer-ticket-create-") + locale, form->createButton());
    }

    void detailsArabicAndNotice()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // Both reads fail with 500, but the record itself is passed to the screen directly. The
        // ticket can therefore be shown while the notes panel has only its notice.
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        auto shown = showDetails(*world.server().store().find(QStringLiteral("Ticket"), QStringLiteral("6")), QStringLiteral("ar"));
        auto* s = shown.screen.data();
        QTRY_VERIFY(!s->isLoading());
        QVERIFY(s->hasError());
        QVERIFY(s->notesPanel()->showsNotice());
        // The attached pictures load although the reads fail, so they are waited for here too.
        for (auto* picture : s->findChildren<ticketparts::MediaThumbnail*>())
            QTRY_VERIFY(picture->isLoaded());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "customer-ticket-details-ar", s->findChild<QWidget*>("mediaBox"),
                                 s->findChild<QWidget*>("mediaBox"));
    }
};

// Supplies the program's entry point. The moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file; without it the class has no meta-object and the program
// doesn't link.
QUENRIDGE_TEST_MAIN(TestCustomerTickets)
#include "tst_customer_tickets.moc"
