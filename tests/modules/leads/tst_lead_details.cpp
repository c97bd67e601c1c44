// The lead details against the devserver: owners and assign types, the empty sections, stored files'
// addresses, the extra-address view, the notes and their status rule, the add-note form's outcomes,
// and pictures.
#include "test_main.h"
#include "shared/notes/notes_list.h"
#include "core/json.h"
#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "modules/leads/lead_blocks.h"
#include "modules/leads/lead_form.h"
#include "modules/leads/lead_lookups.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/leads/leads_module.h"
#include "shared/local/hive_service.h"
#include "shared/screen_parts/add_note_screen.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using testsupport::objectOf;

// Returns a copy of the stored object, so a test can change it, as addNote() does with the id,
// without touching the server's store. The lead must exist in the seed, since the result of find
// is dereferenced unchecked.
boost::json::object seededLead(testsupport::World& world, int id)
{
    return *world.server().store().find("Leads", QString::number(id));
}

testsupport::ShownScreen<LeadsDetailsScreen> showLeadDetails(boost::json::object lead, QSize size = QSize(900, 900),
                                                             const QString& locale = QStringLiteral("en"))
{
    // The factory holds the local lead by reference and moves it into the screen, so it can run
    // only once and only before this function returns.
    return testsupport::showScreen([&lead] { return new LeadsDetailsScreen(std::move(lead)); },
                                   {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed});
}

} // namespace

// Most tests here start their own World with its devserver, show the details of one lead, wait for
// isLoading() to turn false and then read the widgets by object name or type. Overrides set on the
// server by path replace its answers for that World alone, so tests don't affect each other
// through them. The province text and file address tables call static or free functions and need
// no server.
class TestLeadDetails : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase() { leads::registerModule(); }

    // Assign types and owner names: ids match as text only, in the lookup's order.
    void owners_data()
    {
        // The first two columns are JSON fragments pasted into the lead, so "0" in quotes and a
        // bare 5 reach the screen as different types.
        QTest::addColumn<QString>("assignType");
        QTest::addColumn<QString>("owners");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("names");
        QTest::newRow("empty") << R"("")"
                               << R"(["1"])"
                               << "N/A"
                               << "Field Services";
        // An empty column leaves assign_type out of the lead altogether, while the row above sends
        // it as an empty string. Both read "N/A", and owner 1 still gets the name it has in the
        // teams row.
        QTest::newRow("absent") << ""
                                << R"(["1"])"
                                << "N/A"
                                << "Field Services";
        // Owner 99 has no name in the lookup and is dropped without leaving a gap or a stray
        // comma.
        QTest::newRow("employees") << R"("0")"
                                   << R"(["5","3","99"])"
                                   << "Employee"
                                   << "Anna Price, Bob Stone";
        // Owner 1 is Field Services, as the first row shows, and comes first here although the
        // lead lists it second.
        QTest::newRow("teams") << R"("10")"
                               << R"(["3","1"])"
                               << "Team"
                               << "Field Services, Support Desk";
        QTest::newRow("other") << "5"
                               << R"(["2"])"
                               << "Unknown (5)"
                               << "Sales";
        // The same ids 3 and 5 as in the employees row, but as numbers, match nobody.
        QTest::newRow("numbers") << R"("0")"
                                 << "[3,5]"
                                 << "Employee"
                                 << "";
    }
    void owners()
    {
        QFETCH(QString, assignType);
        QFETCH(QString, owners);
        QFETCH(QString, typeText);
        QFETCH(QString, names);
        testsupport::World world;
        QVERIFY(world.ready());
        // The fragment carries its own trailing comma, so leaving it out still gives valid JSON,
        // such as {"id":2,"assign_to":["1"]}.
        const QString type = assignType.isEmpty() ? QString() : QStringLiteral(R"("assign_type":%1,)").arg(assignType);
        auto shown = showLeadDetails(objectOf(QStringLiteral(R"({"id":2,%1"assign_to":%2})").arg(type, owners).toStdString()));
        // The screen loads asynchronously. QTRY_VERIFY keeps the event loop running until the
        // condition holds or its time runs out; comparing at once could read texts that aren't
        // filled in yet.
        QTRY_VERIFY(!shown.screen->isLoading());
        QCOMPARE(shown.screen->assignTypeText(), typeText);
        QCOMPARE(shown.screen->ownersText(), names);
        QCOMPARE(shown.screen->findChild<QLabel*>("assignTo")->text(), names);
    }

    // "Is business" is ticked as the edit form ticks it (1, "1", true), so both screens agree.
    void businessFlag_data()
    {
        // The flag is JSON text placed in the lead as it stands, so 1, "1" and true arrive as a
        // number, a string and a boolean.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("\"1\"") << R"("1")" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("\"0\"") << R"("0")" << false;
        QTest::newRow("null") << "null" << false;
    }
    void businessFlag()
    {
        QFETCH(QString, flag);
        QFETCH(bool, ticked);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadDetails(objectOf(QStringLiteral(R"({"id":2,"is_business":%1})").arg(flag).toStdString()));
        QTRY_VERIFY(!shown.screen->isLoading());
        auto* box = shown.screen->findChild<QCheckBox*>("isBusiness");
        QCOMPARE(box->isChecked(), ticked);
        // The box shows the flag but can't be changed from the details.
        QVERIFY(!box->isEnabled());
    }

    // A lead with nothing to list: the three empty texts; unknown status and no country read "N/A"; every
    // field is the lead field in its read-only mode, contact blocks included.
    void emptySections()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The list under others_address isn't empty, but it holds a string and a number and no
        // object, so it must still count as no address.
        auto shown = showLeadDetails(objectOf(R"({"id":2,"status":"9","contact_person":[],"others_address":["x",3],"file":[]})"));
        QTRY_VERIFY(!shown.screen->isLoading());
        // findChild looks up object names, and for these labels the name is the English text
        // itself.
        for (const char* text : {"No contacts", "No address", "Not Found Files"})
            QVERIFY2(shown.screen->findChild<QLabel*>(text), text);
        const auto fields = shown.screen->findChildren<leads::CustomTextFormField*>();
        // The exact count makes the loop below meaningful: with no fields found it would pass
        // without checking anything. It has to follow when a field is added to or removed from the
        // screen.
        QCOMPARE(fields.size(), 10);
        for (auto* field : fields)
            QVERIFY(field->mode() == leads::CustomTextFormField::Mode::Details && !field->controller()->isEnabled());
        QCOMPARE(shown.screen->findChild<QComboBox*>("Status")->currentText(), QStringLiteral("N/A"));
        QCOMPARE(shown.screen->findChild<QComboBox*>("Country")->currentText(), QStringLiteral("N/A"));
    }

    // The seeded lead: business, contacts, an extra address, a stored file with a space, many notes.
    void fullLead()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadDetails(seededLead(world, 1));
        QTRY_VERIFY(!shown.screen->isLoading());
        QVERIFY(shown.screen->findChild<QCheckBox*>("isBusiness")->isChecked());
        QCOMPARE(shown.screen->findChild<QComboBox*>("Status")->currentText(), QStringLiteral("New"));
        QCOMPARE(shown.screen->findChildren<ContactPersonWidget*>().size(), 1);
        // The search is by the base class, so it also finds a plain field. The cast gives null for
        // one that isn't the leads field, which fails the check before the pointer is used.
        for (auto* field : shown.screen->findChild<ContactPersonWidget*>()->findChildren<CustomTextFormField*>())
            QVERIFY(qobject_cast<leads::CustomTextFormField*>(field) && !field->controller()->isEnabled());
        // Polled because the province name may appear after isLoading() has turned false.
        QTRY_COMPARE(shown.screen->findChild<QComboBox*>("Prov")->currentText(), QStringLiteral("Ontario"));
        auto* file = shown.screen->findChild<QPushButton*>("fileLine");
        QVERIFY(file);
        QCOMPARE(file->text(), QStringLiteral("lakeside brief.pdf"));
        // The double slash is expected: the base ends in a slash and another one precedes the
        // path, as in the fileAddresses() rows. The space in the file name becomes %20.
        QCOMPARE(file->property("address").toUrl().toString(QUrl::FullyEncoded),
                 world.server().baseUrl() + "storage//leads/lakeside%20brief.pdf");
        QCOMPARE(shown.screen->notes().size(), std::size_t(10));
        // The key is made of the model, the parent column, the lead's id 1 and page 1. manyNotes()
        // builds its key from the same four parts.
        QCOMPARE(shown.screen->notesKey(), QStringLiteral("LeadsNoteModelIdLeads_id1P1"));
        auto* view = shown.screen->findChild<AddressLeadsViewWidget*>();
        QVERIFY(view);
        // The extra-address block has a loading state of its own, apart from the screen's.
        QTRY_VERIFY(!view->isLoading());
        QCOMPARE(view->value("Province"), QStringLiteral("British Columbia"));
        QCOMPARE(view->value("City"), QStringLiteral("Vancouver"));
    }

    // A refused burst of province reads shows the rate-limit notice, in the read-only block and in the
    // editable one.
    void addressBlocksShowTheRateLimit_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("view") << false;
        QTest::newRow("edit") << true;
    }
    void addressBlocksShowTheRateLimit()
    {
        QFETCH(bool, editable);
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getProvinces", {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        const auto address = objectOf(R"({"country":"CA","prov":"ON","city":"Toronto"})");
        // The two branches return different widget classes, so the lambda has to name QWidget* as
        // its return type.
        auto shown = testsupport::showScreen([&]() -> QWidget* {
            if (editable)
                return new AddressLeadsWidget(address, objectOf(R"({"CA":"Canada"})"), QStringLiteral("CA"), QStringLiteral("ON"), {});
            return new AddressLeadsViewWidget(address);
        });
        QTRY_COMPARE(world.server().requestsTo("api/getProvinces").size(), 1);
        // Comparing the whole list means the notice must appear once, with no other bar beside it.
        QTRY_COMPARE(shown.bars(), QStringList{QStringLiteral("Too many attempts. Please wait one minute before trying again.")});
        // The cast gives null for the editable block, so what follows applies to the read-only one
        // alone.
        if (auto* view = qobject_cast<AddressLeadsViewWidget*>(shown.screen.data())) {
            QTRY_VERIFY(!view->isLoading());
            // Without a province list the code ON isn't shown in place of a name; the city comes
            // from the address itself and stays.
            QCOMPARE(view->value("Province"), QString()); // no provinces read
            QCOMPARE(view->value("City"), QStringLiteral("Toronto"));
        }
    }

    // After an edit through the bar's edit button, the details show the lead as stored (its name,
    // country and province); a second edit starts from it.
    void showsEditedLead()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadDetails(seededLead(world, 1));
        QTRY_VERIFY(!shown.screen->isLoading());
        // The form is searched for under the root, not under the details screen. The events have
        // to run between the click and the search, or the form may not be there yet.
        const auto openEdit = [&shown]() -> LeadForm* {
            shown.screen->findChild<QAbstractButton*>("editButton")->click();
            testsupport::settle();
            return shown.root->findChild<LeadForm*>();
        };
        // The form is destroyed once the lead is saved. QPointer then turns null, which lets the
        // test wait for the closing without holding a dangling pointer.
        QPointer<LeadForm> form = openEdit();
        QVERIFY(form);
        QTRY_VERIFY(form->isReady());
        form->field("Name")->setText("Lakeside Renamed");
        form->field("addressDepartment")->setText("Stores"); // required, empty in the seed
        form->chooseCountry("US");
        // Choosing a country brings in another province list. NY can be chosen only once it is in
        // the box; findData gives -1 until then.
        QTRY_VERIFY(form->provinceBox()->findData("NY") >= 0);
        form->chooseProvince("NY");
        // Runs the event loop until the coroutine has finished, so the request and its answer are
        // handled inside this call.
        QCoro::waitFor(form->send());
        QTRY_VERIFY(!form);
        QTRY_COMPARE(shown.screen->findChild<CustomTextFormField*>("Name")->text(), QStringLiteral("Lakeside Renamed"));
        QTRY_COMPARE(shown.screen->findChild<QComboBox*>("Prov")->currentText(), QStringLiteral("New York"));
        // The lead holds the country's code, not the name shown in the box.
        QCOMPARE(json::textOf(shown.screen->lead().at("country")), QStringLiteral("US"));
        QPointer<LeadForm> again = openEdit();
        QVERIFY(again);
        QTRY_VERIFY(again->isReady());
        QCOMPARE(again->field("Name")->text(), QStringLiteral("Lakeside Renamed"));
    }

    // A long cached page of notes: all of them in the notes list, in order.
    void manyNotes()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        boost::json::array rows;
        // Ids run from 60 down to 1, and every row has the same created_at, so the time can't
        // decide the order checked below.
        for (int id = 60; id >= 1; --id)
            rows.push_back(boost::json::object{{"id", id},
                                               {"leads_id", 1},
                                               {"notes", "<p>Note " + std::to_string(id) + "</p>"},
                                               {"created_at", "2026-03-07T10:15:00.000000Z"}});
        const QString key = ChildDataKey(QStringLiteral("LeadsNote"), QStringLiteral("leads_id"), QStringLiteral("1"), 1);
        // The rows must be in the cache before the screen is shown, and under the key it reads for
        // lead 1, or it wouldn't find them.
        QCoro::waitFor(HiveService::writeData(key, ModuleEntry::make(boost::json::object{{"data", rows}}, nullptr), session::Work::now()));
        auto shown = showLeadDetails(seededLead(world, 1));
        QTRY_VERIFY(!shown.screen->isLoading());
        // All sixty rows sit under one page key and all are shown, not just the ten that
        // fullLead() sees.
        QCOMPARE(shown.screen->noteCardCount(), 60);
        const QAbstractItemModel* shownNotes = shown.screen->findChild<notes::NotesView*>()->model();
        // The plain text role drops the markup: "<p>Note 60</p>" reads "Note 60".
        QCOMPARE(shownNotes->index(0, 0).data(notes::NotesModel::PlainTextRole).toString(), QStringLiteral("Note 60"));
        QCOMPARE(shownNotes->index(59, 0).data(notes::NotesModel::PlainTextRole).toString(), QStringLiteral("Note 1"));
    }

    void provinceText_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("provinces");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known") << R"({"country":"CA","prov":"BC"})"
                               << R"([{"id":"BC","name":"British Columbia"}])"
                               << "British Columbia";
        // With a list that lacks the code, the code itself is shown.
        QTest::newRow("unknown code") << R"({"country":"CA","prov":"ON"})"
                                      << R"([{"id":"BC","name":"British Columbia"}])"
                                      << "ON";
        // With an empty list the result is blank, not the code. The read-only block in
        // addressBlocksShowTheRateLimit() shows the same.
        QTest::newRow("no list") << R"({"prov":"ON"})"
                                 << "[]"
                                 << "";
        QTest::newRow("no prov") << R"({"country":"CA"})"
                                 << R"([{"id":"BC","name":"British Columbia"}])"
                                 << "";
    }
    void provinceText()
    {
        QFETCH(QString, address);
        QFETCH(QString, provinces);
        QFETCH(QString, shown);
        QCOMPARE(AddressLeadsViewWidget::provinceText(objectOf(address.toStdString()), json::parse(provinces.toStdString())->as_array()),
                 shown);
    }

    void fileAddresses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("space") << "leads/a b.pdf"
                               << "a b.pdf"
                               << "http://t.example/storage//leads/a%20b.pdf";
        // Only a forward slash separates folders, so the whole path is the name and its
        // backslashes are encoded as %5C.
        QTest::newRow("no slash") << "C:\\docs\\x.pdf"
                                  << "C:\\docs\\x.pdf"
                                  << "http://t.example/storage//C:%5Cdocs%5Cx.pdf";
        // The name is still the last part, but a path with leading .. steps gets an empty URL,
        // which prints as an empty string.
        QTest::newRow("climbing out") << "../../etc/passwd"
                                      << "passwd"
                                      << "";
    }
    void fileAddresses()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QCOMPARE(leads::fileName(path), name);
        QCOMPARE(leads::storedFileAddress("http://t.example/storage/", path).toString(QUrl::FullyEncoded), address);
    }

    // Notes answered 300 or 400: the server-busy panel in place of the notes.
    void notesStatus_data()
    {
        // The row names aren't the HTTP statuses sent. In the first row api/fetchData answers 500;
        // in the second api/checkUpdatesSince answers 200 with the body {"x":1}. In both,
        // api/getDataForChangedModels answers 500.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("300") << "api/fetchData" << QByteArray("{}");
        QTest::newRow("400") << "api/checkUpdatesSince" << QByteArray(R"({"x":1})");
    }
    void notesStatus()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        world.server().setOverride(path, {.status = path.endsWith("fetchData") ? 500 : 200, .body = body});
        auto shown = showLeadDetails(seededLead(world, 1));
        QTRY_VERIFY(!shown.screen->isLoading());
        QVERIFY(shown.screen->notesFailed());
        QVERIFY(shown.screen->notes().empty());
        QWidget* panel = nullptr;
        // The assignment inside the condition is repeated at each poll, so panel ends up holding
        // the widget that was found.
        QTRY_VERIFY((panel = shown.screen->findChild<QWidget*>("rateLimitDialog")));
        bool busy = false;
        // The panel's object name doesn't say which message it carries, so its labels are searched
        // for the busy text.
        for (QLabel* label : panel->findChildren<QLabel*>())
            busy = busy || label->text() == QLatin1String("Sorry, The server is busy");
        QVERIFY(busy);
    }

    // The add-note form: the body with the id's own type; 500 and no answer keep the form and its text;
    // a stored note refreshes the notes and closes.
    void addNote_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("number") << "1";
        QTest::newRow("text") << R"("1")";
    }
    void addNote()
    {
        QFETCH(QString, id);
        testsupport::World world;
        QVERIFY(world.ready());
        auto lead = seededLead(world, 1);
        // The id is replaced by the row's JSON value, so the same lead is opened once with the
        // number 1 and once with the string "1".
        lead["id"] = json::parse(id.toStdString()).value();
        auto shown = showLeadDetails(lead);
        QTRY_VERIFY(!shown.screen->isLoading());
        const qsizetype before = shown.screen->notes().size();
        auto* form = static_cast<AddNoteScreen*>(shown.screen->openNoteForm());
        testsupport::settle();
        // The add button is shown only while the editor has text: hidden at first, visible after
        // typing, hidden again after clearing.
        QVERIFY(!form->addButton()->isVisible());
        QTest::keyClicks(form->noteEdit(), QStringLiteral("Ring back"));
        QVERIFY(form->addButton()->isVisible() && form->addButton()->isEnabled());
        form->noteEdit()->clear();
        QVERIFY(!form->addButton()->isVisible());
        // The leading spaces and the typed tags must reach the body as they are, neither trimmed
        // nor escaped.
        QTest::keyClicks(form->noteEdit(), QStringLiteral("  <b>Ring</b> back"));
        // Comparing the serialized text fixes the order of the fields as well as the type of
        // leads_id.
        QCOMPARE(QString::fromStdString(json::serialize(form->body())),
                 QStringLiteral(R"({"model":"LeadsNote","leads_id":%1,"notes":"  <b>Ring</b> back"})").arg(id));

        ui::Navigator* navigator = shown.root->navigator();
        // Taken with the form open. An unchanged depth therefore means the form stayed, and one
        // less means it closed.
        const int depth = navigator->depth();
        world.server().setOverride("api/addNote", {.status = 500, .body = R"({"message":"Server Error"})"});
        QCoro::waitFor(form->addNote());
        QCOMPARE(navigator->depth(), depth);
        QCOMPARE(form->noteEdit()->toPlainText(), QStringLiteral("  <b>Ring</b> back"));
        world.server().setOverride("api/addNote", {.never = true});
        {
            // Cuts the write timeout to 200 ms for this one call, so the unanswered request ends
            // quickly. The inner scope restores the old value before the final attempt.
            const testsupport::ScopedValue writes(CrudApi::writeTimeout, 200ms);
            QCoro::waitFor(form->addNote());
        }
        QCOMPARE(navigator->depth(), depth);
        // The form must leave its sending state after the timeout, since the same form sends again
        // below.
        QVERIFY(!form->isSending());

        world.server().clearOverrides();
        QCoro::waitFor(form->addNote());
        QTRY_COMPARE(navigator->depth(), depth - 1);
        // The list shows the note stored, once, within its first page.
        const auto heldNote = [&] {
            return int(std::count_if(shown.screen->notes().begin(), shown.screen->notes().end(), [](const boost::json::value& note) {
                return note.is_object() && json::textAt(note.get_object(), "notes") == QStringLiteral("  <b>Ring</b> back");
            }));
        };
        // The note was sent three times, but the two failed attempts must leave no copy in the
        // list.
        QTRY_COMPARE(heldNote(), 1);
        // The list holds one page of at most ten: starting from ten notes, the result is min(11,
        // 10) = 10, so the new note pushes an old one out.
        QCOMPARE(qsizetype(shown.screen->notes().size()), std::min<qsizetype>(before + 1, 10));
        const auto stored = world.server().requestsTo("api/addNote");
        // The failed attempts are recorded too, so the last request is the one that was stored.
        // Its bytes must match the body checked earlier.
        QCOMPARE(stored.constLast().body,
                 QStringLiteral(R"({"model":"LeadsNote","leads_id":%1,"notes":"  <b>Ring</b> back"})").arg(id).toUtf8());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void pictures()
    {
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadDetails(seededLead(world, 1), QSize(1000, 1400), locale);
        QTRY_VERIFY(!shown.screen->isLoading());
        testsupport::settle(200);
        // The locale is part of the picture's name, so each language is compared with its own
        // image. This one has to be taken before the note form opens in the same root.
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "lead-details-" + locale, shown.screen->findChild<QWidget*>("Name"));
        auto* form = shown.screen->openNoteForm();
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "lead-note-form-" + locale, static_cast<AddNoteScreen*>(form)->noteEdit());
    }
};

// As in any .cpp that defines a Q_OBJECT class, the moc output is included below the class.
QUENRIDGE_TEST_MAIN(TestLeadDetails)
#include "tst_lead_details.moc"
