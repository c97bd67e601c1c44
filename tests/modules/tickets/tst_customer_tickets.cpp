// The customer portal's tickets against the devserver, signed in as the seeded customer: the list's
// body and key, newest first, its cards, the search, the empty view on a refused read; the details with
// "N/A" for a missing subject, "Loading" until the priorities arrive, pictures only and inert pictures
// in notes.
#include "core/clock.h"
#include "core/json.h"
#include "modules/customer_ticket/customer_ticket_details_screen.h"
#include "modules/customer_ticket/customer_ticket_view_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_media_screens.h"
#include "modules/ticket/tickets_module.h"
#include "shared/components/constants.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/html/note_html_view.h"
#include "widgets/search/search_field_with_filter.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace {

struct List {
    std::unique_ptr<ui::Root> root;
    QPointer<CustomerTicketViewScreen> screen;
};

List showList(QSize size = QSize(1000, 800), const QString& locale = QStringLiteral("en"))
{
    List shown{testsupport::makeRoot(size, locale), nullptr};
    shown.screen = new CustomerTicketViewScreen;
    shown.root->setHome(shown.screen);
    return shown;
}

const boost::json::object* rowAt(const CustomerTicketViewScreen* screen, int row)
{
    return RecordListModel::recordOf(screen->proxy()->index(row, 0));
}

void chooseAttribute(SearchFieldWithFilter* search, const QString& label)
{
    auto* menu = search->findChild<QComboBox*>("filterMenu");
    const int at = menu->findText(label);
    QVERIFY(at >= 0);
    menu->setCurrentIndex(at);
    emit menu->activated(at);
}

struct Details {
    std::unique_ptr<ui::Root> root;
    QPointer<CustomerTicketDetailsScreen> screen;
};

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

class TestCustomerTickets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tickets::registerModule(); }
    void cleanup() { Clock::setNow(std::nullopt); }

    void bodyKeyAndColumns()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        QCOMPARE(QString::fromStdString(json::serialize(CustomerTicketViewScreen::listBody(1))),
                 QStringLiteral(R"({"model":"Ticket","page":1,"filters":[],"sorting":[],"search":[],"period":[]})"));
        QCOMPARE(CustomerTicketViewScreen::dataKey(1), QStringLiteral("TicketModelIdCreator_id3P1"));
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
        world.server().store().edit(QStringLiteral("Ticket"), QStringLiteral("5"), {{"ticket_number", "XAB-5"}});
        world.server().store().edit(QStringLiteral("Ticket"), QStringLiteral("6"), {{"ticket_number", "xab-6"}});
        Clock::setNow(QDateTime::fromString(QStringLiteral("2026-12-14T00:00:00Z"), Qt::ISODate));
        auto shown = showList();
        auto* screen = shown.screen.data();
        QCOMPARE(constants::currentScreen().value_or(QString()), QStringLiteral("TicketCustomer"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->loader()->isLoading(), 10000);
        QTRY_VERIFY(!screen->priorityNames.empty());
        const int rows = screen->proxy()->rowCount();
        QCOMPARE(rows, 10);
        for (int row = 0; row < rows; ++row)
            QCOMPARE(json::textOf(rowAt(screen, row)->at("creator_id")), QStringLiteral("3"));
        for (int row = 1; row < rows; ++row)
            QVERIFY(json::textOf(rowAt(screen, row - 1)->at("created_at")) >= json::textOf(rowAt(screen, row)->at("created_at")));
        testsupport::settle(100);
        auto* first = qobject_cast<CustomerTicketCard*>(screen->grid()->cardAt(0));
        QVERIFY(first);
        QCOMPARE(first->number(), QStringLiteral("XAB-5")); // created 2026-12-12 12:00
        QCOMPARE(first->days(), QStringLiteral("1 days"));  // 36 hours
        QCOMPARE(first->statusBadge(), QStringLiteral("Closed"));
        QCOMPARE(first->priorityBadge(), QStringLiteral("Low"));
        QCOMPARE(first->type(), QStringLiteral(" repair ")); // a leading space: unchanged
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "customer-tickets-en", screen->grid());

        SearchFieldWithFilter* search = screen->searchField();
        QVERIFY(search->isVisible());
        QCOMPARE(search->selectedFilterKey(), QStringLiteral("ticket_number"));
        search->findChild<QToolButton*>("searchButton")->click();
        auto* field = search->findChild<QLineEdit*>("searchField");
        QTest::keyClicks(field, QStringLiteral("ab"));
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 2);
        chooseAttribute(search, QStringLiteral("Title"));
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 0);
        search->findChild<QToolButton*>("closeButton")->click();
        testsupport::settle();
        QCOMPARE(screen->proxy()->rowCount(), 10);
    }

    void arabicList()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        auto shown = showList(QSize(720, 800), QStringLiteral("ar"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.screen->loader()->isLoading(), 10000);
        QTRY_VERIFY(!shown.screen->priorityNames.empty());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "customer-tickets-ar", shown.screen->grid());
    }

    // A refused read shows the empty view, whose button opens the new-ticket form.
    void refusedReadIsEmpty()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        world.server().setOverride("api/getDataForChangedModels", {.status = 400});
        world.server().setOverride("api/fetchData", {.status = 400, .body = R"({"data":[]})"});
        auto shown = showList();
        auto* screen = shown.screen.data();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->loader()->isLoading(), 10000);
        testsupport::settle();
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
        world.server().setOverride("api/getTicketPriority", {.status = 200, .body = R"({"1":"low"})", .delay = std::chrono::milliseconds(300)});
        boost::json::object record = *world.server().store().find(QStringLiteral("Ticket"), QStringLiteral("5"));
        record.erase("subject");
        auto shown = showDetails(record);
        auto* s = shown.screen.data();
        QCOMPARE(s->shown("subject"), QStringLiteral("N/A"));
        QCOMPARE(s->shown("Priority"), QStringLiteral("Loading"));
        QTRY_COMPARE(s->shown("Priority"), QStringLiteral("Low"));
        QCOMPARE(s->shown("Type"), QStringLiteral(" repair "));
        QCOMPARE(s->shown("Last Updated"), QStringLiteral("2026-12-12 12:00"));
        QCOMPARE(s->findChildren<ticketparts::MediaThumbnail*>().size(), 2);
        QVERIFY(s->findChildren<ChewieVideoWidget*>().isEmpty());
        QVERIFY(!s->findChild<QWidget*>("fileRow"));
        QTRY_VERIFY(!s->isLoading());
        QCOMPARE(s->notesPanel()->cardCount(), 2);
        for (auto* picture : s->findChildren<ticketparts::MediaThumbnail*>())
            QTRY_VERIFY(picture->isLoaded());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "customer-ticket-details-en", s->findChild<QWidget*>("mediaBox"));
        auto* view = s->notesPanel()->findChild<NoteHtmlView*>("noteText");
        emit view->pictureClicked(view->tenantBase().resolved(QUrl(QStringLiteral("storage/tickets/error-dialog.png"))));
        testsupport::settle();
        QCOMPARE(shown.root->navigator()->topScreen(), s);
        // A picture of the media column opens it in full.
        emit s->findChildren<ticketparts::MediaThumbnail*>().at(0)->clicked();
        testsupport::settle();
        QVERIFY(qobject_cast<MediaImageScreen*>(shown.root->navigator()->topScreen()));
    }

    void detailsArabicAndNotice()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        auto shown = showDetails(*world.server().store().find(QStringLiteral("Ticket"), QStringLiteral("6")), QStringLiteral("ar"));
        auto* s = shown.screen.data();
        QTRY_VERIFY(!s->isLoading());
        QVERIFY(s->hasError());
        QVERIFY(s->notesPanel()->showsNotice());
        for (auto* picture : s->findChildren<ticketparts::MediaThumbnail*>())
            QTRY_VERIFY(picture->isLoaded());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "customer-ticket-details-ar", s->findChild<QWidget*>("mediaBox"), s->findChild<QWidget*>("mediaBox"));
    }
};

QTEST_MAIN(TestCustomerTickets)
#include "tst_customer_tickets.moc"
