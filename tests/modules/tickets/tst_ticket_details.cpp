// The staff ticket details against the devserver: how the record's values read (dates, status, names,
// files), the notes area and its status rule, the lookups, pictures in notes and in the media column,
// the record shown after an edit, and a record without anything in it.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/api_types.h"
#include "core/json.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_details_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/ticket_media_screens.h"
#include "modules/ticket/tickets_module.h"
#include "shared/local/hive_service.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "shared/notes/notes_list.h"
#include "widgets/media/zoomable_image_view.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace {

// Checks the ticket details screen at two levels: the formatting helpers of ticketparts are called
// directly with small JSON records, and the screen itself is shown against a devserver. Tests that
// need a screen start their own World, take a ticket out of its store or write one by hand, and
// hand it to showTicketDetails. They then wait for loading to end before reading the labels,
// because the notes and lookups arrive asynchronously. Overrides set on the server have to be in
// place before the screen is shown, since showing it starts the requests.
boost::json::object objectOf(std::string_view text)
{
    // The parse result is dereferenced unchecked, so the text has to be valid JSON with an object
    // at its top level.
    return json::parse(text)->as_object();
}

boost::json::object seededTicket(testsupport::World& world, const char* id)
{
    // The store hands out a pointer to its own record, so a copy is returned and later edits at
    // the server do not change it. An id that is not stored gives an empty object, which the
    // screen accepts as a record, so a mistyped id shows up as empty fields and not as a failure
    // here.
    const auto* ticket = world.server().store().find(QStringLiteral("Ticket"), QString::fromLatin1(id));
    return ticket ? *ticket : boost::json::object();
}

testsupport::ShownScreen<TicketDetailsScreen>
showTicketDetails(const boost::json::object& record, const QString& locale = QStringLiteral("en"), QSize size = QSize(1000, 1400))
{
    // The factory holds the record by reference, and callers pass temporaries, so it may only run
    // while showTicketDetails is still on the stack.
    return testsupport::showScreen([&record] { return new TicketDetailsScreen(record); },
                                   {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed});
}

bool loaded(const TicketDetailsScreen* screen)
{
    // The lookups are checked apart from isLoading, and an empty one counts as not loaded. A test
    // that refuses a lookup therefore has to wait on isLoading alone, as notesArea does.
    return !screen->isLoading() && !screen->employees.empty() && !screen->teamNames.empty() && !screen->priorityNames.empty();
}

} // namespace

class TestTicketDetails : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the module is registered before a screen
    // is built.
    void initTestCase() { tickets::registerModule(); }

    // Qt Test pairs this table with values() by its name, and QFETCH finds the columns by the
    // names given here, so a renamed column has to change in both places.
    void values_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTC kept") << QByteArray(R"({"created_at":"2024-03-05T14:07:09.000000Z"})") << "created_at"
                                  << "2024-03-05 14:07";
        // The clock time is shown as written, without conversion: 23:50 at +05:00 would be 18:50
        // in UTC, and a conversion could also move the date. This keeps the result independent of
        // the time zone of the machine.
        QTest::newRow("own offset kept") << QByteArray(R"({"created_at":"2024-03-05T23:50:00+05:00"})") << "created_at"
                                         << "2024-03-05 23:50";
        QTest::newRow("no date") << QByteArray(R"({})") << "created_at"
                                 << "";
        QTest::newRow("not a date") << QByteArray(R"({"created_at":"soon"})") << "created_at"
                                    << "";
        // A number must not be taken for a count of seconds or milliseconds; it reads as no date.
        QTest::newRow("number, not a date") << QByteArray(R"({"created_at":5})") << "created_at"
                                            << "";
    }
    void values()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QCOMPARE(ticketparts::dateTimeText(objectOf(record.toStdString()), key.toStdString()), shown);
    }

    void parts()
    {
        using namespace ticketparts;
        QCOMPARE(capitalize(QStringLiteral("in progress")), QStringLiteral("In progress"));
        QCOMPARE(capitalize(QString()), QString());
        // The first character is a space, which has no upper case, and the text is not trimmed.
        // The seeded ticket's type relies on this and is shown as " repair ".
        QCOMPARE(capitalize(QStringLiteral(" repair ")), QStringLiteral(" repair "));
        QCOMPARE(noteDate(objectOf(R"({"created_at":"2024-03-05T14:07:09.000000Z"})")), QStringLiteral("2024-03-05"));
        // Sizes are divided by 1024 and not rounded: 1536 gives 1.5 and 1000 gives 0.9765625.
        // Whole results keep one decimal, so 2048 gives "2.0". A number held as a string counts
        // too ("512" gives 0.5), and JSON null counts as zero.
        const boost::json::value sizes[] = {1536, 2048, 1000, "512", nullptr};
        const char* kb[] = {"1.5", "2.0", "0.9765625", "0.5", "0.0"};
        for (std::size_t i = 0; i < std::size(sizes); ++i)
            QCOMPARE(kilobytes(&sizes[i]), QString::fromLatin1(kb[i]));
        // A null pointer, meaning no value at all, reads the same as a JSON null.
        QCOMPARE(kilobytes(nullptr), QStringLiteral("0.0"));
        QCOMPARE(fileTitle(QStringLiteral("tickets/report.pdf")), QStringLiteral("report.pdf"));
        // fileAddress puts its own slash between base and path, so a base that ends in one gives a
        // double slash. mediaAddress below joins the two as they are.
        QCOMPARE(fileAddress(QStringLiteral("http://h/storage/"), QStringLiteral("tickets/report.pdf")),
                 QStringLiteral("http://h/storage//tickets/report.pdf"));
        QCOMPARE(mediaAddress(QStringLiteral("http://h/storage/"), QStringLiteral("tickets/a.png")),
                 QStringLiteral("http://h/storage/tickets/a.png"));
    }

    // Names from the lookups: employees, teams, the updater and the priority, found and not.
    void names()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The three lookups are held unanswered, so the screen is first seen without names and no
        // late reply can overwrite the ones filled in by hand below.
        world.server().setOverride("api/getEmployees", {.never = true});
        world.server().setOverride("api/getTeamNames", {.never = true});
        world.server().setOverride("api/getTicketPriority", {.never = true});
        auto shown = showTicketDetails(objectOf(R"({"id":99,"priority":2,"employee_id":7,"team_id":3})"));
        auto* s = shown.screen.data();
        QCOMPARE(s->getNameById("2"), QStringLiteral("N/A"));
        // Owners has two lines, the employee and then the team. An id without a match gives
        // "Unknown", while the updater and the priority give "N/A".
        QCOMPARE(s->shown("Owners"), QStringLiteral("Unknown\nUnknown"));
        QCOMPARE(s->shown("Updated By"), QStringLiteral("N/A"));
        // Ids come both as numbers and as strings, and both have to match: the text "7" finds the
        // number 7, and the number 0 finds the string "0".
        s->employees = json::parse(std::string_view(R"([{"id":7,"name":"Ana"},{"id":"0","name":"Zero"}])"))->as_array();
        s->teamNames = json::parse(std::string_view(R"([{"id":"3","name":"Field"}])"))->as_array();
        // Priorities are an object keyed by the id, unlike the arrays of employees and teams.
        s->priorityNames = objectOf(R"({"2":"high"})");
        QCOMPARE(s->getEmployeeName("7"), QStringLiteral("Ana"));
        QCOMPARE(s->getTeamName("3"), QStringLiteral("Field"));
        QCOMPARE(s->getTeamName("9"), QStringLiteral("Unknown"));
        QCOMPARE(s->getUserNameById(0), QStringLiteral("Zero")); // an employee with the id 0
        QCOMPARE(s->getUserNameById(5), QStringLiteral("N/A"));
        QCOMPARE(s->getNameById("2"), QStringLiteral("high"));
    }

    // The seeded ticket 5: the boxes, the names once the lookups arrive, the media column, the files.
    void seededRecord()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTicketDetails(seededTicket(world, "5"));
        auto* s = shown.screen.data();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(s), 10000);
        QCOMPARE(s->shown("subject"), QStringLiteral("Shared drive is read-only"));
        QCOMPARE(s->shown("Status"), QStringLiteral("Closed"));
        QCOMPARE(s->shown("Priority"), QStringLiteral("Low"));
        QCOMPARE(s->shown("Type"), QStringLiteral(" repair "));
        QCOMPARE(s->shown("Created Date"), QStringLiteral("2026-12-12 12:00"));
        QCOMPARE(s->shown("Issued By"), QStringLiteral("Daniel Brooks"));
        // The expected text comes from the screen's own lookups, so this checks which ids are used
        // and in what order. Two failed lookups would also agree with each other, which is why the
        // next check rules out "Unknown".
        QCOMPARE(s->shown("Owners"), s->getEmployeeName("1") + u'\n' + s->getTeamName("1"));
        QVERIFY(!s->shown("Owners").contains(QStringLiteral("Unknown")));
        QCOMPARE(s->shown("Updated By"), s->getUserNameById(2));
        QVERIFY(s->shown("Updated By") != QStringLiteral("N/A"));
        QCOMPARE(s->findChildren<ChewieVideoWidget*>().size(), 2);
        QCOMPARE(s->findChild<QLabel*>("fileTitle")->text(), QStringLiteral("report.pdf"));
        // 395 bytes divided by 1024, shown without rounding.
        QCOMPARE(s->findChild<QLabel*>("fileSize")->text(), QStringLiteral("Size: 0.3857421875 KB"));
        QCOMPARE(s->findChild<QLabel*>("fileType")->text(), QStringLiteral("Type: application/pdf"));
        // These labels exist only while their section is empty; noNotes checks the opposite case.
        QVERIFY(!s->findChild<QLabel*>("noImages") && !s->findChild<QLabel*>("noVideos") && !s->findChild<QLabel*>("noFiles"));
        // Two notes, the tenant's picture fetched; the picture of another host is never asked for.
        QCOMPARE(s->notesPanel()->cardCount(), 2);
        QTRY_VERIFY(!world.server().requestsTo("storage/tickets/error-dialog.png").isEmpty());
        // The count is awaited first, because the loop below would pass without checking anything
        // if no thumbnail existed yet.
        QTRY_VERIFY(s->findChildren<ticketparts::MediaThumbnail*>().size() == 2);
        for (auto* picture : s->findChildren<ticketparts::MediaThumbnail*>())
            QTRY_VERIFY(picture->isLoaded());
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "ticket-details-en", s->findChild<QWidget*>("mediaBox"));

        // A picture of the media column opens the full view of its address.
        emit s->findChildren<ticketparts::MediaThumbnail*>().at(1)->clicked();
        testsupport::settle();
        auto* media = qobject_cast<MediaImageScreen*>(shown.root->navigator()->topScreen());
        QVERIFY(media);
        QCOMPARE(media->storedPath, QStringLiteral("tickets/cabinet.png"));
        // The address is the base and the stored path joined directly, so storageUrl has to end
        // with a slash.
        QCOMPARE(media->imageAddress, s->storageUrl + QStringLiteral("tickets/cabinet.png"));
        QTRY_COMPARE(media->viewer()->state(), ZoomableImageView::State::Loaded);
    }

    // A picture inside a note opens ImageDetailScreen with its address.
    void notePicture()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTicketDetails(seededTicket(world, "5"));
        auto* s = shown.screen.data();
        QTRY_VERIFY(!s->isLoading());
        testsupport::settle();
        auto* list = s->notesPanel()->findChild<notes::NotesView*>();
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 2);
        // The address is resolved against the delegate's own base, so it belongs to the tenant's
        // host whatever port the devserver runs on.
        const QUrl address = list->noteDelegate()->tenantBase().resolved(QUrl(QStringLiteral("storage/tickets/error-dialog.png")));
        // The signal is emitted directly, so the test does not depend on where the picture is
        // painted in the list.
        emit list->pictureClicked(address);
        testsupport::settle();
        auto* detail = qobject_cast<tickets::ImageDetailScreen*>(shown.root->navigator()->topScreen());
        QVERIFY(detail);
        QCOMPARE(detail->imageSrc, address.toString());
        QTRY_COMPARE(detail->viewer()->state(), ZoomableImageView::State::Loaded);
        // A picture of another host shows the error display and is not fetched.
        auto* foreign = s->openNoteImage(QUrl(QStringLiteral("https://vendor.example.com/diagram.png")));
        testsupport::settle();
        // Checked once after settling, not awaited: the refusal is decided locally, with no reply
        // to wait for.
        QCOMPARE(static_cast<tickets::ImageDetailScreen*>(foreign)->viewer()->state(), ZoomableImageView::State::Failed);
    }

    // The notes' status rule: 300 (any answer but 200) shows the notice, 200 with no rows no cards; a
    // refused priorities read after good notes keeps the notes.
    void notesArea_data()
    {
        QTest::addColumn<int>("fetchStatus");
        QTest::addColumn<bool>("prioritiesRefused");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<int>("cards");
        // The server answers 500 here. In the fetchStatus column 0 means that the notes endpoints
        // are left alone.
        QTest::newRow("300") << 500 << false << true << 0;
        QTest::newRow("good notes, priorities 429") << 0 << true << false << 2;
    }
    void notesArea()
    {
        QFETCH(int, fetchStatus);
        QFETCH(bool, prioritiesRefused);
        QFETCH(bool, notice);
        QFETCH(int, cards);
        testsupport::World world;
        QVERIFY(world.ready());
        if (fetchStatus) {
            // Both endpoints are made to fail, so the notes cannot arrive by the other one.
            world.server().setOverride("api/getDataForChangedModels", {.status = fetchStatus});
            world.server().setOverride("api/fetchData", {.status = fetchStatus, .body = "{}"});
        }
        // The refusal is held back for 400 ms so that the notes can arrive first; the case is
        // about a late failure leaving them in place.
        if (prioritiesRefused)
            world.server().setOverride(
                "api/getTicketPriority",
                {.status = 429, .body = R"({"message":"Too Many Attempts."})", .delay = std::chrono::milliseconds(400)});
        // Created before the screen, so that it is already there when the first request goes out.
        const testsupport::RepliesSeen replies(world.server());
        auto shown = showTicketDetails(seededTicket(world, "5"));
        auto* s = shown.screen.data();
        QTRY_VERIFY(!s->isLoading());
        if (prioritiesRefused) {
            QTRY_VERIFY(!world.server().requestsTo("api/getTicketPriority").isEmpty());
            // Checked once on purpose: isLoading has to last until the delayed refusal is in,
            // otherwise the checks below would run too early and prove nothing about it.
            QVERIFY(replies.allAnswered("api/getTicketPriority"));
        }
        QCOMPARE(s->hasError(), notice);
        QCOMPARE(s->notesPanel()->showsNotice(), notice);
        QCOMPARE(s->notesPanel()->cardCount(), cards);
        if (prioritiesRefused)
            QCOMPARE(s->shown("Priority"), QStringLiteral("N/A"));
    }

    void noNotes()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTicketDetails(seededTicket(world, "9"));
        auto* s = shown.screen.data();
        QTRY_VERIFY(!s->isLoading());
        // No rows is a good answer: without this check, a failed read, which also leaves no cards,
        // would pass.
        QVERIFY(!s->hasError());
        QCOMPARE(s->notesPanel()->cardCount(), 0);
        QVERIFY(s->findChild<QLabel*>("noImages") && s->findChild<QLabel*>("noVideos") && s->findChild<QLabel*>("noFiles"));
    }

    // The notification drawer's empty record: no notes read, empty fields, nothing breaks.
    void emptyRecord()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTicketDetails(boost::json::object());
        auto* s = shown.screen.data();
        QTRY_VERIFY(!s->isLoading());
        // A request that should not happen cannot be awaited, so a fixed pause gives a late one
        // time to show up.
        QTest::qWait(200);
        QVERIFY(world.server().requestsTo("api/fetchData").isEmpty());
        QCOMPARE(s->shown("Created Date"), QString());
        QCOMPARE(s->shown("subject"), QString());
        // Without owner ids the field stays empty; "Unknown" is for ids that find no match, as in
        // names().
        QCOMPARE(s->shown("Owners"), QString());
        QCOMPARE(s->notesPanel()->cardCount(), 0);
    }

    // A ticket on no cached page (as one opened under a saved filter is): an edit of its subject shows at
    // once, the next edit opens on it, and an edit of the priority alone then keeps the new subject at
    // the server.
    void editsFollowTheStoredTicket()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        QVERIFY(world.signIn(QStringLiteral("staff")));
        auto root = testsupport::makeRoot(QSize(1000, 1100));
        root->setHome(new QWidget);
        QPointer<TicketDetailsScreen> details = new TicketDetailsScreen(seededTicket(world, "1"));
        QCoro::Task<QVariant> pushed = root->navigator()->push(details);
        Q_UNUSED(pushed);
        QTRY_VERIFY(loaded(details));
        // Confirms the premise: with no page cached under this key, the details cannot be taking
        // the edited ticket from there.
        QVERIFY(!HiveService::peek(QStringLiteral("TicketF0P1")));
        const auto openEdit = [&]() -> TicketEditScreen* {
            details->findChild<QToolButton*>("editButton")->click();
            TicketEditScreen* form = nullptr;
            // qWaitFor is used because the QTRY macros leave with a plain return, which does not
            // fit a lambda that returns a pointer. A timeout gives null, and the caller's QVERIFY
            // reports it.
            if (!QTest::qWaitFor([&] { return (form = root->findChild<TicketEditScreen*>()) && form->isReady(); }, 5000))
                return nullptr;
            // The lists fill from their own lookups after the form is ready, and the priority step
            // below needs its entries and current index.
            for (const char* label : {"Employee", "Team", "Status", "Types", "Priority"})
                if (!QTest::qWaitFor([&] { return !form->choice(QString::fromLatin1(label))->isPending(); }, 5000))
                    return nullptr;
            return form;
        };

        QPointer<TicketEditScreen> form = openEdit();
        QVERIFY(form);
        QCOMPARE(form->subjectField()->text(), QStringLiteral("Printer offline on floor 2"));
        form->subjectField()->setText(QStringLiteral("Printer back on floor 2"));
        QCoro::waitFor(form->updateTicket());
        // Waits until the form is deleted, not merely closed: openEdit finds a form by its type
        // and could otherwise pick up the old one.
        QTRY_VERIFY(!form);
        QTRY_COMPARE(details->shown("subject"), QStringLiteral("Printer back on floor 2"));

        form = openEdit();
        QVERIFY(form);
        QCOMPARE(form->subjectField()->text(), QStringLiteral("Printer back on floor 2"));
        QComboBox* priority = form->choice("Priority")->comboBox();
        // Picks an entry that differs from the current one: 0 becomes 1, and anything else,
        // including -1 for no choice, becomes 0.
        const int other = priority->currentIndex() == 0 ? 1 : 0;
        QVERIFY(priority->count() > 1);
        priority->setCurrentIndex(other);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it itself.
        emit priority->activated(other);
        // Read before the save, because the combo box goes away with the form.
        const QString chosen = priority->currentData().toString();
        QCoro::waitFor(form->updateTicket());
        QTRY_VERIFY(!form);
        const auto* stored = world.server().store().find(QStringLiteral("Ticket"), QStringLiteral("1"));
        QVERIFY(stored);
        // The second form changed only the priority, so an old subject here would mean that it had
        // sent back the record from before the first edit.
        QCOMPARE(json::textAt(*stored, "subject"), QStringLiteral("Printer back on floor 2"));
        QCOMPARE(json::textAt(*stored, "priority"), chosen);
        QTRY_COMPARE(details->shown("subject"), QStringLiteral("Printer back on floor 2"));
    }

    void arabic()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTicketDetails(seededTicket(world, "5"), QStringLiteral("ar"));
        auto* s = shown.screen.data();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(s), 10000);
        for (auto* picture : s->findChildren<ticketparts::MediaThumbnail*>())
            QTRY_VERIFY(picture->isLoaded());
        testsupport::settle(100);
        // The media column stands at the start edge (the right in Arabic).
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "ticket-details-ar", s->findChild<QWidget*>("mediaBox"),
                                 s->findChild<QWidget*>("mediaBox"));
    }
};

// The macro supplies the program's main. The .moc include after it is needed because a Q_OBJECT
// class is defined in a .cpp file.
QUENRIDGE_TEST_MAIN(TestTicketDetails)
#include "tst_ticket_details.moc"
