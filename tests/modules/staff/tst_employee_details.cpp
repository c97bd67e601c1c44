// The employee details against the devserver: the boxes and check boxes, the looked-up names, the
// notes (their key, the busy view in their area), and the add-note screen's outcomes; pictures.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/json.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_form_screen.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/employees/staff_module.h"
#include "shared/local/cache_helper.h"
#include "widgets/media/image_detail_page.h"
#include "widgets/media/zoomable_image_view.h"
#include "shared/screen_parts/screen_writes.h"
#include "test_support.h"
#include "ui/navigator.h"
#include "shared/notes/notes_list.h"
#include "ui/root.h"

#include "scoped.h"
#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QToolButton>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

// The values come in mixed shapes on purpose of the checks below: flags as "1", 1 and 0, the id as
// a number, manager and roles as strings. There is no username, personal phone, supervisor or end
// date, so those boxes show what a missing value looks like.
const char* const employee =
    R"({"id":7,"name":"Lena Ortiz","email":"lena@demo.example","phone":"+14165550107","active":"1","start_date":"2024-01-15","Works_no_more":0,"days_off":["Sat","Sun"],"remote_access":1,"email_two_factor_enabled":0,"manager":"2","roles":["1","9"],"language":"en"})";

// Two of the three notes belong to employee 7, so two is the count to expect for that employee.
// Note 2 has no text and still counts; note 3 is there to be left out.
const char* const seededNotes = R"([
 {"id":1,"employee_id":"7","notes":"<p>First <b>note</b></p>","created_at":"2024-03-05T10:20:00.000000Z"},
 {"id":2,"employee_id":"7","created_at":"2024-03-06"},
 {"id":3,"employee_id":"8","notes":"Another employee"}
])";

// The text has to be valid JSON with an object at the top, since the parsed value is dereferenced
// without a check. Use it for literals in this file only.
boost::json::object objectOf(std::string_view text)
{
    return json::parse(text)->as_object();
}

// Replaces the server's notes before the screen exists, so the screen's first read already finds
// them. Every call seeds afresh, dropping notes stored earlier in the same world. The lambda holds
// the record by reference and callers pass temporaries, so it may run only during this call.
testsupport::ShownScreen<EmployeeDetailsScreen> showEmployeeDetails(testsupport::World& world, const boost::json::object& record,
                                                                    const QString& locale = QStringLiteral("en"))
{
    world.server().store().records("EmployeeNote") = json::parse(std::string_view(seededNotes))->as_array();
    return testsupport::showScreen([&record] { return new EmployeeDetailsScreen(record); }, {.size = QSize(900, 1000), .locale = locale});
}

} // namespace

// Every test makes its own World before any screen or root. Locals are destroyed in reverse order,
// so the screens go first and the server they talk to goes last; keep that order in new tests.
// Overrides and seeded records are set on that world's server, so each test sets up what it needs.
class TestEmployeeDetails : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the registration is shared by all
    // tests here.
    void initTestCase() { staff::registerModule(); }

    void boxesAndNotes()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showEmployeeDetails(world, objectOf(employee));
        EmployeeDetailsScreen* screen = shown.screen;
        QCOMPARE(screen->notesKey(), QStringLiteral("EmployeeNoteModelIdEmployee_id7P1"));
        // Has to come before the first QTRY_ line: those run the event loop, which lets the
        // people's answer in and replaces the placeholder.
        QCOMPARE(screen->shown("Manager"), QStringLiteral("Loading.."));
        QTRY_VERIFY(!screen->isLoadingNotes());
        // The names arrive apart from the notes, so the end of the notes' loading says nothing
        // about them; both are waited for.
        QTRY_VERIFY(screen->shown("Manager") != QLatin1String("Loading.."));
        QVERIFY(!screen->hasNotesError());
        QCOMPARE(screen->notes().size(), std::size_t(2));
        QCOMPARE(screen->shown("Name"), QStringLiteral("Lena Ortiz"));
        QVERIFY(screen->isChecked("Active")); // "1" reads as set
        QVERIFY(screen->isChecked("Remote Access"));
        QVERIFY(!screen->isChecked("2FA"));
        QCOMPARE(screen->shown("Days Off"), QStringLiteral("Sat, Sun"));
        // The record has no end_date and Works_no_more is 0: the box is empty here, not N/A as for
        // the missing username.
        QCOMPARE(screen->shown("End Work Date"), QString());
        QCOMPARE(screen->shown("Username"), QStringLiteral("N/A"));
        QCOMPARE(screen->shown("Personal Phone"), QStringLiteral("N/A"));
        // The record holds only the id "2"; the name comes from the people read from the server.
        QCOMPARE(screen->shown("Manager"), QStringLiteral("Daniel Brooks"));
        QCOMPARE(screen->shown("Supervisor"), QStringLiteral("N/A"));
        // Role "1" is found as Admin. Role "9" has no match and shows as N/A in its place in the
        // list rather than being dropped.
        QCOMPARE(screen->shown("Roles"), QStringLiteral("Admin, N/A")); // read before the people
        QCOMPARE(screen->shown("Language"), QStringLiteral("EN"));
    }

    // The first notes read answers last (the reload after a new note answered first): its notes never
    // replace the newer ones.
    void olderReadAnsweringLastIsDropped()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // With these three paths failing, the notes are read through api/fetchData, whose answers
        // this test controls.
        for (const char* path : {"api/isModulesUpdated", "api/getModulesData", "api/getDataForChangedModels"})
            world.server().setOverride(path, {.status = 500});
        // The first read's answer holds one note and is held back 400 ms, long enough for the
        // second read to overtake it.
        world.server().setOverride("api/fetchData",
                                   {.body = R"({"data":{"data":[{"id":1,"employee_id":"7","notes":"old"}]}})", .delay = 400ms});
        // Made before the screen, so that the answer to the screen's first read is counted too.
        const testsupport::RepliesSeen replies(world.server());
        auto shown = showEmployeeDetails(world, objectOf(employee));
        // The first request must have reached the server before the override changes below;
        // otherwise it could get the newer answer and there would be no late one to drop.
        QTRY_COMPARE(world.server().requestsTo("api/fetchData").size(), 1);
        world.server().setOverride(
            "api/fetchData",
            {.body = R"({"data":{"data":[{"id":1,"employee_id":"7","notes":"old"},{"id":4,"employee_id":"7","notes":"new"}]}})"});
        // Starts the second read and runs the event loop until it has ended, while the first is
        // still waiting for its delayed answer.
        QCoro::waitFor(shown.screen->fetchData());
        QCOMPARE(shown.screen->notes().size(), std::size_t(2));
        QVERIFY(replies.allAnswered("api/fetchData", 2));
        // The same count is compared twice: before the late answer it shows that the newer notes
        // arrived, after it that the one old note did not replace them.
        QCOMPARE(shown.screen->notes().size(), std::size_t(2));
    }

    // Two records with days_off as plain text instead of an array. For the employee marked as no
    // longer working, the end date is shown while days off and username stay empty; for the one
    // without that mark the same "Friday" is shown. Nothing is waited for, as these values come
    // from the record and not from a lookup.
    void workEndAndText()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showEmployeeDetails(
            world, objectOf(R"({"id":8,"Works_no_more":1,"end_date":"2024-06-30","days_off":"Friday","remote_access":0})"));
        QCOMPARE(shown.screen->shown("End Work Date"), QStringLiteral("2024-06-30"));
        QCOMPARE(shown.screen->shown("Days Off"), QString());
        QCOMPARE(shown.screen->shown("Username"), QString());
        QCOMPARE(shown.screen->shown("Language"), QStringLiteral("N/A"));
        auto other = showEmployeeDetails(world, objectOf(R"({"id":9,"days_off":"Friday"})"));
        QCOMPARE(other.screen->shown("Days Off"), QStringLiteral("Friday"));
    }

    void notesBusyAndLookupsFail()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Both ways of reading the notes fail, so the read ends with an error and no notes.
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        world.server().setOverride("api/getEmployees", {.never = true});
        // The roles come as asked; the people's read, asked after them, runs out soon.
        world.server().hold("api/getRoles");
        auto shown = showEmployeeDetails(world, objectOf(employee));
        QTRY_VERIFY(world.server().heldCount("api/getRoles") > 0);
        // Shortened only once the request for the roles is waiting at the server. Set earlier, the
        // 300 ms could also cut off the roles, which are held until the release below.
        const testsupport::ScopedValue lists(GetListApi::timeout, 300ms);
        world.server().release("api/getRoles");
        QTRY_VERIFY(!shown.screen->isLoadingNotes());
        QVERIFY(shown.screen->hasNotesError()); // 300 is an error here
        testsupport::settle();
        // The read is over and has failed, yet the area still holds the busy view; the error does
        // not take it away.
        QVERIFY(shown.screen->notesArea()->findChild<QWidget*>("notesBusy"));
        QCOMPARE(shown.screen->shown("Name"), QStringLiteral("Lena Ortiz"));
        // Past the people's time-out the lookups are shown: the roles, and no people.
        QTRY_COMPARE(shown.screen->shown("Roles"), QStringLiteral("Admin, N/A"));
        // People that never came leave the placeholder in place. N/A is for an id that was looked
        // up and not found, as with role "9" above.
        QCOMPARE(shown.screen->shown("Manager"), QStringLiteral("Loading.."));
    }

    void notePictures()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // A second server stands for the other host. It records its requests, so the test can
        // prove that none was sent to it.
        auto other = testsupport::startDevServer();
        QVERIFY(other);
        boost::json::value opened;
        // Takes the viewer's place for this test and keeps the arguments it is opened with. The
        // value stays null until then, so is_object() below tells that the click opened something.
        const testsupport::ScopedFactory viewer(route::ImageDetailScreen, [&opened](const boost::json::value& arguments) {
            opened = arguments;
            return new QWidget;
        });
        // Two pictures of the tenant and one of another host.
        const QString html =
            QStringLiteral(
                R"(<p><img src="storage/staff/notes/floor-plan.png"> <img src="storage/staff/notes/badge.png"> <img src="%1storage/staff/notes/badge.png"></p>)")
                .arg(other->baseUrl());
        world.server().store().records("EmployeeNote") = boost::json::array{
            boost::json::object{{"id", 1}, {"employee_id", 7}, {"notes", html.toStdString()}, {"created_at", "2025-02-10T09:30:00Z"}}};
        auto root = testsupport::makeRoot(QSize(900, 1400));
        auto* screen = new EmployeeDetailsScreen(objectOf(employee));
        root->setHome(screen);
        QTRY_VERIFY(!screen->isLoadingNotes());
        // A request for the tenant's picture shows that the note's pictures are being loaded. Only
        // then does the pause below mean anything: it gives a request to the other host time to
        // appear before its absence is checked.
        QTRY_VERIFY(!world.server().requestsTo("storage/staff/notes/badge.png").isEmpty());
        testsupport::settle(300);
        QVERIFY(other->requestsTo("storage/staff/notes/badge.png").isEmpty());
        // A click on the second picture opens the viewer on its address.
        auto* view = screen->notesArea()->findChild<notes::NotesView*>();
        QVERIFY(view);
        // The pictures are drawn inside a list item and are no widgets of their own, so the place
        // to click is worked out from the text layout. The delegate is asked for its document with
        // the item's own rectangle and font, and fills textRect with where the text lies.
        const QModelIndex note = view->model()->index(0, 0);
        QStyleOptionViewItem option;
        option.rect = view->visualRect(note);
        option.font = view->font();
        QRect textRect;
        QTextDocument* document = view->noteDelegate()->document(option, note, &textRect);
        int seen = 0;
        QRect second;
        // Walks the pictures in document order and stops at the second. The break leaves only the
        // inner loop; the outer one ends because the rectangle is no longer null.
        for (QTextBlock block = document->begin(); block.isValid() && second.isNull(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat() && ++seen == 2) {
                    // The caret just before the picture, in the list's coordinates.
                    const int at = it.fragment().position() - block.position();
                    // A text layout counts positions from the start of its block, so the
                    // fragment's document position was reduced by the block's. The line's
                    // coordinates are relative to the layout, which is why the layout's position
                    // is added next.
                    const QTextLine line = block.layout()->lineForTextPosition(at);
                    const QPointF origin = block.layout()->position() + QPointF(line.cursorToX(at), line.y());
                    const QRect before = QRectF(origin, QSizeF(1, line.height())).toRect().translated(textRect.topLeft());
                    // The caret stands at the picture's left edge; 10 pixels further right the
                    // click falls inside the picture.
                    second = QRect(before.topLeft() + QPoint(10, 0), QSize(1, before.height()));
                    break;
                }
        QVERIFY(!second.isNull());
        // Item views take mouse events on their viewport, and the rectangle is in the viewport's
        // coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_VERIFY(opened.is_object());
        // The note has only a relative address; the viewer must get the full one, with the
        // tenant's base address in front. The file name tells the second picture from the first.
        QCOMPARE(json::textOf(opened.as_object().at("imageSrc")),
                 world.server().baseUrl() + QStringLiteral("storage/staff/notes/badge.png"));
    }

    // An edit from the details: the form stays open after a stored save; once it is left, details of the
    // employee as stored take the place of the former ones. Leaving without a stored save changes nothing.
    void followsEdit()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The answer holds only the id and the new name. The email checked at the end is not in
        // it, so it shows that the other values are carried over.
        world.server().setOverride("api/edit", {.status = 200, .body = R"({"status":true,"data":{"id":7,"name":"Lena Ortiz-Park"}})"});
        world.server().store().records("EmployeeNote") = json::parse(std::string_view(seededNotes))->as_array();
        auto root = testsupport::makeRoot(QSize(900, 1000), QStringLiteral("en"));
        root->setHome(new QWidget);
        // A QPointer turns null when its screen is deleted, which is how this test sees that a
        // screen has gone.
        QPointer<EmployeeDetailsScreen> details = new EmployeeDetailsScreen(objectOf(employee));
        root->navigator()->push(details);
        ui::Navigator* navigator = root->navigator();
        // Clicks through the details screen, so it can be used only while that screen lives. The
        // result is null when the top screen is not the form.
        const auto openEdit = [&]() -> EmployeeFormScreen* {
            details->findChild<QAbstractButton*>("editButton")->click();
            testsupport::settle();
            return qobject_cast<EmployeeFormScreen*>(navigator->topScreen());
        };
        QPointer<EmployeeFormScreen> left = openEdit();
        QVERIFY(left);
        navigator->pop();
        QTRY_VERIFY(!left);
        testsupport::settle();
        // Left without a save: the very same details object is on top, not a new one.
        QCOMPARE(navigator->topScreen(), details.data());

        QPointer<EmployeeFormScreen> form = openEdit();
        QVERIFY(form);
        QTRY_VERIFY(form->hasLookups());
        // Only empty fields are filled, so values that came from the record stay as they are. The
        // record has no username and no supervisor, for instance.
        for (const char* label : {"Username", "Work Email", "Work Phone"})
            if (auto* field = form->field(QString::fromLatin1(label)); field && field->text().isEmpty())
                field->setText(QStringLiteral("x"));
        form->supervisor()->setValue(QStringLiteral("2"));
        QCoro::waitFor(form->save());
        QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 1);
        QVERIFY(form); // stays open
        navigator->pop();
        // The former details are deleted only after the form is left, and a new screen stands in
        // their place.
        QTRY_VERIFY(!details);
        auto* fresh = qobject_cast<EmployeeDetailsScreen*>(navigator->topScreen());
        QVERIFY(fresh);
        QCOMPARE(fresh->findChild<QLabel*>("Name")->text(), QStringLiteral("Lena Ortiz-Park"));
        QCOMPARE(fresh->findChild<QLabel*>("Email")->text(), QStringLiteral("lena@demo.example"));
    }

    void addNote_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("stored") << "stored";
        // A 200 without a body stored the note; one with a text that is not the server's answer did not.
        QTest::newRow("stored, empty reply") << "empty";
        QTest::newRow("plain-text reply") << "plain";
        QTest::newRow("500") << "500";
        QTest::newRow("time-out") << "time-out";
    }
    // Runs once for each row. The "stored" row sets no override, so the devserver handles the note
    // itself; the other rows replace its answer.
    void addNote()
    {
        QFETCH(QString, answer);
        testsupport::World world;
        QVERIFY(world.ready());
        // Only the note that is never answered waits for the write's time-out.
        const testsupport::ScopedValue writes(CrudApi::writeTimeout, answer == QLatin1String("time-out") ? 300ms : 60s);
        if (answer == QLatin1String("500"))
            world.server().setOverride("api/addNote", {.status = 500, .body = R"({"message":"Server Error"})"});
        else if (answer == QLatin1String("time-out"))
            world.server().setOverride("api/addNote", {.never = true});
        else if (answer == QLatin1String("plain"))
            world.server().setOverride("api/addNote", {.status = 200, .body = "Note added", .contentType = "text/plain"});
        else if (answer == QLatin1String("empty"))
            world.server().setOverride("api/addNote", {.status = 200, .body = ""});
        auto shown = showEmployeeDetails(world, objectOf(employee));
        QTRY_VERIFY(!shown.screen->isLoadingNotes());
        static_cast<QToolButton*>(shown.screen->addNoteButton())->click();
        ui::Navigator* navigator = shown.root->navigator();
        QTRY_COMPARE(navigator->depth(), 2);
        auto* add = qobject_cast<CreateNoteCreateScreen*>(navigator->topScreen());
        QVERIFY(add);
        testsupport::settle();
        // The add button is hidden while the field is empty and appears with the typed text.
        QVERIFY(!add->addButton()->isVisible());
        QTest::keyClicks(add->noteField(), QStringLiteral("Called back"));
        QVERIFY(add->addButton()->isVisible());
        add->addButton()->click();
        // Checked before the event loop runs again, so the saving state must be set by the click
        // itself.
        QVERIFY(add->isSaving());
        // A second click while the first is being saved must not send the note again; every
        // outcome below counts exactly one request.
        add->addButton()->click();
        if (answer == QLatin1String("stored")) {
            QTRY_COMPARE(navigator->depth(), 1);
            QCOMPARE(world.server().requestsTo("api/addNote").size(), 1);
            // Compared as JSON objects, so the order of the keys does not matter. The employee's
            // id is sent as the string "7", though the record holds the number 7.
            QCOMPARE(world.server().requestsTo("api/addNote").first().json()->as_object(),
                     objectOf(R"({"model":"EmployeeNote","employee_id":"7","notes":"Called back"})"));
            // Two seeded notes and the new one. There is no wait here, so the list must already be
            // reloaded when the add screen has closed.
            QCOMPARE(shown.screen->notes().size(), std::size_t(3));
            return;
        }
        if (answer == QLatin1String("empty")) {
            QTRY_COMPARE(navigator->depth(), 1); // closed as stored, sent once
            QCOMPARE(world.server().requestsTo("api/addNote").size(), 1);
            return;
        }
        // The 500, the plain text and the time-out end alike: saving stops, the screen stays open
        // and the typed text is kept, so the note can be sent again.
        QTRY_VERIFY(!add->isSaving());
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(add->noteField()->toPlainText(), QStringLiteral("Called back"));
        QCOMPARE(world.server().requestsTo("api/addNote").size(), 1);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("locale");
        // Two screens in two languages give four rows, such as "details-en" and "add-note-ar";
        // Arabic adds the right-to-left layout.
        for (const char* screen : {"details", "add-note"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", screen, locale) << screen << locale;
    }
    void pictures()
    {
        QFETCH(QString, screen);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showEmployeeDetails(world, objectOf(employee), locale);
        QTRY_VERIFY(!shown.screen->isLoadingNotes());
        // Without this wait the picture could show the placeholder in one run and the manager's
        // name in another.
        QTRY_VERIFY(shown.screen->shown("Manager") != QLatin1String("Loading.."));
        if (screen == QLatin1String("add-note")) {
            static_cast<QToolButton*>(shown.screen->addNoteButton())->click();
            QTRY_COMPARE(shown.root->navigator()->depth(), 2);
            auto* add = qobject_cast<CreateNoteCreateScreen*>(shown.root->navigator()->topScreen());
            QTest::keyClicks(add->noteField(), QStringLiteral("Checked the ladder"));
            testsupport::settle(100);
            QUENRIDGE_VERIFY_PICTURE(shown.root.get(), QStringLiteral("employee-add-note-") + locale, add->addButton());
            return;
        }
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), QStringLiteral("employee-details-") + locale, shown.screen->addNoteButton());
    }

    // A picture of a note opens by name with its address; the tenant's own is loaded, another host's
    // shows the error display without a request.
    void notePicture()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(700, 600));
        root->setHome(new QWidget);
        // The tenant's base address is read from the cache, where the world has to have put it;
        // the first picture's address is built on it.
        const QString link = CacheHelper::getString(QStringLiteral("link")).value_or(QString());
        for (const auto& [src, loads] : {std::pair{link + QStringLiteral("storage/users/admin.png"), true},
                                         std::pair{QStringLiteral("https://elsewhere.example.com/a.png"), false}}) {
            auto* page = qobject_cast<ImageDetailPage*>(
                routes::create(route::ImageDetailScreen, boost::json::object{{"imageSrc", src.toStdString()}}));
            QVERIFY(page);
            QCOMPARE(page->imageSrc, src);
            QCoro::Task<QVariant> pushed = root->navigator()->push(page);
            Q_UNUSED(pushed);
            // Waits for either end, loaded or failed, so that a wrong outcome is reported by the
            // comparison below and not as a time-out.
            QTRY_VERIFY(page->viewer()->state() != ZoomableImageView::State::Loading);
            QCOMPARE(page->viewer()->state(), loads ? ZoomableImageView::State::Loaded : ZoomableImageView::State::Failed);
            page->closeButton()->click();
            testsupport::settle();
            // Closing the page leaves only the home screen, so the second address starts from the
            // same state as the first.
            QCOMPARE(root->navigator()->depth(), 1);
        }
    }
};

// The test class is declared in a .cpp file, so its moc code has to be included below, after the
// class; without it the Q_OBJECT parts would not link.
QUENRIDGE_TEST_MAIN(TestEmployeeDetails)
#include "tst_employee_details.moc"
