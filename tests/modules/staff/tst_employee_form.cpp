// The employee form against the devserver: the body it sends (new and edit, key order, flags, dates,
// roles), the drop-downs' checks and empty lookups, one request per save and what the form does with
// the outcome; pictures.
#include "test_main.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/employees/staff_module.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "ui/dialogs.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Flags come in four forms here (true, 1, the text "1" and 0), the roles mix a number with a text,
// and one date is a plain day while the other is a UTC time. The tests lean on these exact values:
// id 7 is expected in the stored signal, and datePicker_data() finds the two dates by their quoted
// text. If a date changes here and not there, its replacement finds nothing and the undated rows
// stay dated. There is no "personal_email", "city" or "postal", so that the body's filling of gaps
// can be checked.
const char* const stored = R"({"id":7,"name":"Nadia Karim","email":"nadia@demo.example","phone":"+14165550107","personal_phone":"555",
 "address":"12 Front St","active":true,"start_date":"2024-03-05","end_date":"2025-01-31T10:15:00.000000Z","Works_no_more":1,
 "days_off":["Sat","Sun"],"remote_access":"1","email_two_factor_enabled":0,"username":"nkarim","password":"secret","manager":"1",
 "supervisor":"2","roles":[2,"4"],"language":"ar"})";

// A boost::json object is walked in the order its keys were inserted, so comparing this list
// checks the order of the keys as well as their presence. The key is a view without a promised end
// mark, hence the explicit length.
QStringList keysOf(const boost::json::object& object)
{
    QStringList keys;
    for (const auto& member : object)
        keys << QString::fromUtf8(member.key().data(), qsizetype(member.key().size()));
    return keys;
}

// The form pushed over a home screen, so that closing it can be seen.
testsupport::ShownScreen<EmployeeFormScreen> showEmployeeForm(std::optional<boost::json::object> record, QSize size = QSize(1000, 1000),
                                                              const QString& locale = QStringLiteral("en"))
{
    // The record is captured by reference and moved into the screen, so the lambda has to run
    // before this function returns, and once only: a second screen would get a moved-from record.
    return testsupport::showScreen(
        [&record] {
            // What makes the form a new one is the missing record, not an empty one: an empty
            // object would still open as an edit.
            const bool creating = !record;
            return new EmployeeFormScreen(creating ? QStringLiteral("New Employee") : QStringLiteral("Edit Employee"), std::move(record));
        },
        {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed, .settle = 30});
}

// Gives a value to what a save checks, so that a test can get past validation. The texts are set
// whether or not their field is shown, and a label the form does not know is passed over silently.
// On an edit it overwrites stored values; saving() relies on that when it expects the name and the
// password to be "x". No flag, date or role is touched.
void fillRequired(EmployeeFormScreen* form)
{
    for (const char* label : {"Name", "Days Off", "Username", "password", "Work Email", "Work Phone"})
        if (auto* field = form->field(QString::fromLatin1(label)))
            field->setText(QStringLiteral("x"));
    form->manager()->setValue(QStringLiteral("1"));
    form->supervisor()->setValue(QStringLiteral("2"));
    form->language()->setValue(QStringLiteral("en"));
}

} // namespace

// Each test starts its own World, a devserver with its own store and overrides, and shows the form
// against it. The World is declared before the form and so is destroyed after it. Replies are
// overridden before the form is shown, because the form reads its lookups by itself. Tests that
// press or call save first wait for isReady() or hasLookups(), as saving is barred while the lists
// load.
class TestEmployeeForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { staff::registerModule(); }

    // Reads the body straight from the form, without a save, first for a new employee and then for
    // a stored one. Both forms stay alive to the end of the test; "form" is merely pointed at the
    // second.
    void body()
    {
        testsupport::World world;
        // QVERIFY returns from the test function when it fails, so nothing below runs without a
        // server.
        QVERIFY(world.ready());
        // A new employee: "password" sent, flags as booleans, no dates.
        auto created = showEmployeeForm(std::nullopt);
        EmployeeFormScreen* form = created.screen;
        // isVisibleTo() asks whether the field would show if the form did, so the answer does not
        // depend on the window being on screen.
        QVERIFY(form->field("password")->isVisibleTo(form));
        QCOMPARE(form->field("password")->controller()->echoMode(), QLineEdit::Password);
        fillRequired(form);
        form->setStartDate(QDate(2024, 3, 5));
        // The field shows day, month, year without leading zeros: 5 March 2024 reads 5/3/2024.
        QCOMPARE(form->startDateField()->text(), QStringLiteral("5/3/2024"));
        boost::json::object body = form->body();
        // Fields left untouched, such as "personal_phone" and "city", are sent all the same. A
        // date is different: "end_date" was never set and has no key at all.
        QCOMPARE(keysOf(body),
                 (QStringList{"name",     "personal_phone", "personal_email", "address",    "city",          "postal",
                              "active",   "Works_no_more",  "start_date",     "days_off",   "remote_access", "email_two_factor_enabled",
                              "username", "password",       "manager",        "supervisor", "email",         "phone",
                              "roles",    "language"}));
        // fillRequired() sets no flag, so these are the defaults of a new form: active and remote
        // access on, "Works_no_more" off. The comparison is with JSON booleans, so a 1 or a "1"
        // would fail.
        QCOMPARE(body.at("active"), boost::json::value(true));
        QCOMPARE(body.at("remote_access"), boost::json::value(true));
        QCOMPARE(body.at("Works_no_more"), boost::json::value(false));
        // A day picked in the form is sent as midnight with three digits of milliseconds and no
        // zone mark.
        QCOMPARE(body.at("start_date"), boost::json::value("2024-03-05 00:00:00.000"));
        // With no role chosen the key is still there and holds an empty array, not null.
        QCOMPARE(body.at("roles"), boost::json::value(boost::json::array()));

        // An edit: no "password", flags as stored (true, 1 and "1" alike) and sent as booleans, dates
        // back in the sent form (a UTC time keeps its Z), "days_off" joined, roles as stored.
        auto edited = showEmployeeForm(json::parse(std::string_view(stored))->as_object());
        form = edited.screen;
        // The stored record does hold a password, yet an edit neither shows the field nor sends
        // the key.
        QVERIFY(!form->field("password")->isVisibleTo(form));
        QVERIFY(form->flag("Active")->isChecked());
        QVERIFY(form->flag("Work End Date")->isChecked());
        QVERIFY(form->flag("Remote Access")->isChecked());
        QVERIFY(!form->flag("2FA")->isChecked());
        QCOMPARE(form->startDateField()->text(), QStringLiteral("5/3/2024"));
        // The end date box swaps the two fields: checked, it shows the end date and hides "Days
        // Off". The hidden days are still part of the body, as the "days_off" check further down
        // shows.
        QVERIFY(!form->field("Days Off")->isVisibleTo(form));
        QVERIFY(form->endDateField()->isVisibleTo(form));
        body = form->body();
        // Again twenty keys: "end_date" comes in right after "start_date", and "password" is gone
        // from between "username" and "manager".
        QCOMPARE(keysOf(body),
                 (QStringList{"name",
                              "personal_phone",
                              "personal_email",
                              "address",
                              "city",
                              "postal",
                              "active",
                              "Works_no_more",
                              "start_date",
                              "end_date",
                              "days_off",
                              "remote_access",
                              "email_two_factor_enabled",
                              "username",
                              "manager",
                              "supervisor",
                              "email",
                              "phone",
                              "roles",
                              "language"}));
        QCOMPARE(body.at("active"), boost::json::value(true));
        QCOMPARE(body.at("Works_no_more"), boost::json::value(true));
        QCOMPARE(body.at("email_two_factor_enabled"), boost::json::value(false));
        QCOMPARE(body.at("start_date"), boost::json::value("2024-03-05 00:00:00.000"));
        // The stored 2025-01-31T10:15:00.000000Z loses its T and three of its six decimals, while
        // the Z stays.
        QCOMPARE(body.at("end_date"), boost::json::value("2025-01-31 10:15:00.000Z"));
        QCOMPARE(body.at("days_off"), boost::json::value("Sat, Sun"));
        // The record has no such key; the form sends an empty text for it rather than leaving it
        // out.
        QCOMPARE(body.at("personal_email"), boost::json::value(""));
        // The ids keep their kinds, one number and one text. A form that turned them all into
        // texts or all into numbers would fail here.
        QCOMPARE(body.at("roles"), json::parse(std::string_view(R"([2,"4"])"))->as_array());
        QCOMPARE(body.at("manager"), boost::json::value("1"));
        QCOMPARE(body.at("language"), boost::json::value("ar"));
        // Clearing the box hides the end date but keeps sending it; the roles box names what it knows.
        form->flag("Work End Date")->setChecked(false);
        QVERIFY(form->field("Days Off")->isVisibleTo(form));
        QVERIFY(form->body().contains("end_date"));
        // The names come with the roles lookup, so the test waits for the options before it reads
        // the box. Ids 2 and "4" then show as Employee and Manager, one per line, whatever their
        // kind.
        QTRY_VERIFY(!form->rolesBox()->options().isEmpty());
        QCOMPARE(form->rolesBox()->shownText(), QStringLiteral("Employee\nManager"));
    }

    void dropdowns_data()
    {
        // The column holds the path whose answer goes wrong, empty when none does. The kind of
        // failure is chosen from the path in dropdowns(): a path it does not name gets the HTML
        // reply.
        QTest::addColumn<QString>("failing");
        QTest::newRow("lookups loaded") << "";
        QTest::newRow("employees 500") << "api/getEmployees";
        QTest::newRow("languages time-out") << "api/getAllLanguages";
        QTest::newRow("roles not JSON") << "api/getRoles";
    }
    void dropdowns()
    {
        QFETCH(QString, failing);
        testsupport::World world;
        QVERIFY(world.ready());
        if (failing == QLatin1String("api/getEmployees"))
            world.server().setOverride(failing, {.status = 500, .body = "{}"});
        else if (failing == QLatin1String("api/getAllLanguages"))
            world.server().setOverride(failing, {.never = true});
        else if (!failing.isEmpty())
            world.server().setOverride(failing, {.body = "<html>", .contentType = "text/html"});
        // The lookups are read one after the other: the languages, read last, run out soon once the
        // people have come as asked.
        const bool timesOut = failing == QLatin1String("api/getAllLanguages");
        // Holding the people keeps the form in its loading state for as long as the checks below
        // need it, and keeps the languages from being read before the time-out is shortened.
        if (timesOut)
            world.server().hold("api/getEmployees");
        auto shown = showEmployeeForm(json::parse(std::string_view(stored))->as_object());
        EmployeeFormScreen* form = shown.screen;
        // Declared out here so that the shortened time-out outlives the block below: the languages
        // read runs out later, during the wait for hasLookups().
        std::optional<testsupport::ScopedValue<std::chrono::milliseconds>> lists;
        if (timesOut) {
            // Once the server holds the request, the people read is known to have started, still
            // under the normal time-out. Only then is the time-out cut to 300 ms, which leaves it
            // for the languages read that follows the release.
            QTRY_VERIFY(world.server().heldCount("api/getEmployees") > 0);
            // The drop-downs are checked against their lists: no save while the lists load.
            QVERIFY(!form->isReady());
            QVERIFY(!form->findChild<QPushButton*>("save")->isEnabled());
            lists.emplace(GetListApi::timeout, 300ms);
            world.server().release("api/getEmployees");
        }
        // The lookups count as done when one of them failed, too, and the form becomes ready. From
        // here on it is the validation that stops a save, not a disabled button.
        QTRY_VERIFY(form->hasLookups());
        QVERIFY(form->isReady());
        if (failing.isEmpty()) {
            // Cleared: the next "Save" stops at the drop-down and sends nothing.
            form->manager()->clearButton()->click();
            QVERIFY(!form->manager()->value());
            QVERIFY(!form->manager()->clearButton()->isVisibleTo(form));
            // The save is started without waiting for it, and settle() gives it time to reach
            // validation. The supervisor still has its value and its list, so only the cleared
            // manager may report an error.
            detach(form->save());
            testsupport::settle();
            QCOMPARE(form->manager()->errorText(), QStringLiteral("Please select an option"));
            QCOMPARE(form->supervisor()->errorText(), QString());
            QVERIFY(world.server().requestsTo("api/edit").isEmpty());
            return;
        }
        const bool people = failing == QLatin1String("api/getEmployees");
        const bool languages = failing == QLatin1String("api/getAllLanguages");
        if (failing == QLatin1String("api/getRoles")) {
            // No roles to choose: the box says so; the stored ids are sent unchanged and do not block.
            QCOMPARE(form->rolesBox()->shownText(), QStringLiteral("No items available"));
            QCOMPARE(form->body().at("roles"), json::parse(std::string_view(R"([2,"4"])"))->as_array());
            // The manager's list did come, and its stored value passes; the missing roles have no
            // part in this check.
            QVERIFY(form->manager()->validate());
            return;
        }
        for (LabelledDropdown* box : {form->manager(), form->supervisor(), form->language()}) {
            // Manager and supervisor share the people list, so a 500 for it disables both and
            // leaves the language usable. When the languages time out it is the other way round.
            const bool empty = box == form->language() ? languages : people;
            QCOMPARE(!box->comboBox()->isEnabled(), empty);
            if (empty)
                QCOMPARE(box->comboBox()->itemText(0), QStringLiteral("No options available"));
        }
        // The stored values stay, yet an empty lookup blocks saving.
        QCOMPARE(form->manager()->value(), std::optional<QString>("1"));
        detach(form->save());
        testsupport::settle();
        QCOMPARE(form->language()->errorText(), languages ? QStringLiteral("Please select an option") : QString());
        QCOMPARE(form->manager()->errorText(), people ? QStringLiteral("Please select an option") : QString());
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());
    }

    // A tap on a date field opens the picker on the field's day (today where there is none) and
    // shows the day picked: on a new form, and on employees with and without dates.
    void datePicker_data()
    {
        // An empty "record" stands for a new form, "end" picks the end date field over the start
        // date, and "shownFirst" is the day the picker has to open on.
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("end");
        QTest::addColumn<QDate>("shownFirst");
        // The keys stay in the record with null as their value, so these rows cover a date that is
        // present but empty. "Works_no_more" is still 1, which leaves the end date field shown.
        const QString undated = QString::fromUtf8(stored)
                                    .replace(QStringLiteral(R"("2024-03-05")"), QStringLiteral("null"))
                                    .replace(QStringLiteral(R"("2025-01-31T10:15:00.000000Z")"), QStringLiteral("null"));
        QTest::newRow("new, start") << QString() << false << QDate::currentDate();
        QTest::newRow("new, end") << QString() << true << QDate::currentDate();
        QTest::newRow("no dates, start") << undated << false << QDate::currentDate();
        QTest::newRow("no dates, end") << undated << true << QDate::currentDate();
        QTest::newRow("dated, start") << QString::fromUtf8(stored) << false << QDate(2024, 3, 5);
        QTest::newRow("dated, end") << QString::fromUtf8(stored) << true << QDate(2025, 1, 31);
    }

    void datePicker()
    {
        QFETCH(QString, record);
        QFETCH(bool, end);
        QFETCH(QDate, shownFirst);
        testsupport::World world;
        QVERIFY(world.ready());
        std::optional<boost::json::object> recordObject;
        if (!record.isEmpty())
            recordObject = json::parse(record.toStdString())->as_object();
        auto shown = showEmployeeForm(std::move(recordObject));
        EmployeeFormScreen* form = shown.screen;
        // The end date field shows only while this box is checked. On a new form the box starts
        // off; on the stored employee it is already on and this changes nothing.
        if (end)
            form->flag("Work End Date")->setChecked(true);
        QLineEdit* field = end ? form->endDateField() : form->startDateField();
        QVERIFY(field->isVisibleTo(form));
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(shown.root->navigator()->topPopup());
        auto* calendar = shown.root->navigator()->topPopup()->findChild<QCalendarWidget*>("datePicker");
        // findChild() looks only at descendants, so it misses a popup that is itself the calendar.
        // The cast covers that case.
        if (!calendar)
            calendar = qobject_cast<QCalendarWidget*>(shown.root->navigator()->topPopup());
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), shownFirst);
        // The popup is closed with a day as its result, as a pick would do, instead of clicking a
        // cell in the month grid. 1 June 2024 then has to reach the field as 1/6/2024.
        QVERIFY(ui::closePopup(calendar, QDate(2024, 6, 1)));
        QTRY_COMPARE(field->text(), QStringLiteral("1/6/2024"));
        QVERIFY(!shown.root->navigator()->topPopup());
    }

    void requiredFields()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showEmployeeForm(std::nullopt);
        EmployeeFormScreen* form = shown.screen;
        QTRY_VERIFY(form->isReady()); // its lists have come
        // Remote access off: "Username" and "password" are neither shown nor checked, yet sent.
        form->flag("Remote Access")->setChecked(false);
        detach(form->save());
        testsupport::settle();
        QCOMPARE(form->field("Name")->errorText(), QStringLiteral("required"));
        QCOMPARE(form->field("Days Off")->errorText(), QStringLiteral("required"));
        QCOMPARE(form->field("Work Email")->errorText(), QStringLiteral("required"));
        QCOMPARE(form->field("Username")->errorText(), QString());
        QCOMPARE(form->field("password")->errorText(), QString());
        // This field is empty as well, but it is optional, so it reports nothing.
        QCOMPARE(form->field("Personal Phone")->errorText(), QString());
        QVERIFY(form->body().contains("password"));
        QVERIFY(world.server().requestsTo("api/create").isEmpty());
    }

    void saving_data()
    {
        // "closes" is true for a stored new employee only. A refused one stays open for
        // correction, and a stored edit stays open as well.
        QTest::addColumn<bool>("creating");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::newRow("create stored") << true << 200 << true;
        QTest::newRow("create refused") << true << 422 << false;
        QTest::newRow("edit stored") << false << 200 << false;
    }
    void saving()
    {
        QFETCH(bool, creating);
        QFETCH(int, status);
        QFETCH(bool, closes);
        testsupport::World world;
        QVERIFY(world.ready());
        const QString path = creating ? QStringLiteral("api/create") : QStringLiteral("api/edit");
        // A slow answer: the second press comes while the first request runs.
        world.server().setOverride(path,
                                   {.status = status,
                                    .body = status == 200 ? R"({"status":true,"message":"Created successfully","data":{"id":40}})"
                                                          : R"({"message":"The email has already been taken."})",
                                    .delay = 400ms});
        auto shown = showEmployeeForm(creating ? std::nullopt : std::optional(json::parse(std::string_view(stored))->as_object()));
        EmployeeFormScreen* form = shown.screen;
        QTRY_VERIFY(form->hasLookups());
        fillRequired(form);
        // Both spies are connected before the click, so that no signal is missed. From the next
        // line on "stored" is the spy and hides the record text of the same name, which therefore
        // has to be used above it.
        QSignalSpy ended(form, &EmployeeFormScreen::saveEnded);
        QSignalSpy stored(form, &FormScreen::stored);
        auto* save = form->findChild<QPushButton*>("save");
        save->click();
        // 50 ms are well inside the server's 400 ms delay, so the first request is still
        // unanswered here and at the second click.
        testsupport::settle(50);
        QVERIFY(form->isSaving());
        QVERIFY(testsupport::findByText(shown.root.get(), QStringLiteral("Saving...")));
        save->click();
        // A form that closes may be gone before the test looks at the spy, so either sign ends the
        // wait. The settle() after it leaves time for a wrongly sent second request to arrive and
        // be counted.
        QTRY_VERIFY(!ended.isEmpty() || shown.screen.isNull());
        testsupport::settle(50);
        QCOMPARE(world.server().requestsTo(path).size(), 1);
        QCOMPARE(shown.screen.isNull(), closes);
        // A stored record is handed to the opener: the record as sent with the reply's fields over it; a
        // reply that names another record than the one edited adds nothing of it.
        QCOMPARE(stored.size(), status == 200 ? 1 : 0);
        // The reply says id 40 in both cases. A new employee takes it; the edited one has id 7, so
        // the reply is not about it and 7 stays.
        if (status == 200)
            QCOMPARE(json::serialize(stored.first().first().value<boost::json::object>().at("id")), std::string(creating ? "40" : "7"));
        QVERIFY(!testsupport::findByText(shown.root.get(), QStringLiteral("Saving...")));
        // "form" is a plain pointer and dangles once the form has closed, so it is read only in
        // the rows where the form stays.
        if (!closes)
            QCOMPARE(form->field("Name")->text(), QStringLiteral("x"));
        // Read from what the server received, not from the form, so it also works for the row
        // whose form is gone. The "x" comes from fillRequired().
        if (creating) {
            const auto sent = json::parse(world.server().requestsTo(path).first().body.toStdString())->as_object();
            QCOMPARE(sent.at("password"), boost::json::value("x"));
        }
    }

    // The server keeps and answers the flags as 1 and 0, as the list, the details and this form read them:
    // a saved employee opens again with its flags as saved.
    void savedFlagsReadBack()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showEmployeeForm(std::nullopt);
        // A stored new employee closes its form, so a guarded pointer is used here rather than a
        // plain one.
        QPointer<EmployeeFormScreen> form = shown.screen.data();
        QTRY_VERIFY(form->hasLookups());
        fillRequired(form);
        form->flag("2FA")->setChecked(true);
        QSignalSpy stored(form.data(), &FormScreen::stored);
        form->findChild<QPushButton*>("save")->click();
        QTRY_COMPARE(stored.size(), 1);
        const auto record = stored.first().first().value<boost::json::object>();
        // Active and remote access keep their default of on, the end date box its default of off,
        // and 2FA was switched on above: [1,0,1,1]. Comparing the serialized text also tells
        // numbers from booleans, which would read true and false.
        QCOMPARE(json::serialize(boost::json::array{record.at("active"), record.at("Works_no_more"), record.at("remote_access"),
                                                    record.at("email_two_factor_enabled")}),
                 std::string("[1,0,1,1]"));
        // The pointer leads into the server's own store. It is copied when the second form is
        // opened below, so that form starts from what the server kept and not from the record the
        // signal carried.
        const boost::json::object* kept = world.server().store().find(QStringLiteral("Employee"), json::textOf(record.at("id")));
        QVERIFY(kept);
        QCOMPARE(kept->at("active"), boost::json::value(1));
        auto again = showEmployeeForm(*kept);
        QVERIFY(again.screen->flag("Active")->isChecked());
        QVERIFY(again.screen->flag("Remote Access")->isChecked());
        QVERIFY(again.screen->flag("2FA")->isChecked());
        QVERIFY(!again.screen->flag("Work End Date")->isChecked());
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("locale");
        // Four rows, a new and an edited employee in each language. The row names differ by
        // locale, as the picture names in pictures() do.
        for (const char* locale : {"en", "ar"}) {
            QTest::addRow("new-%s", locale) << true << locale;
            QTest::addRow("edit-%s", locale) << false << locale;
        }
    }
    void pictures()
    {
        QFETCH(bool, creating);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showEmployeeForm(creating ? std::nullopt : std::optional(json::parse(std::string_view(stored))->as_object()),
                                      QSize(1000, 1500), locale);
        // Without this wait the picture could show drop-downs whose lists have not come yet.
        QTRY_VERIFY(shown.screen->hasLookups());
        testsupport::settle(100);
        const QString name = QStringLiteral("employee-form-%1-%2").arg(creating ? "new" : "edit", locale);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), name, shown.screen->field("Name"), shown.screen->field("Personal Phone"));
    }
};

// The Q_OBJECT class lives in a .cpp file, so the moc include below is needed and has to follow
// this file's name if it is renamed.
QUENRIDGE_TEST_MAIN(TestEmployeeForm)
#include "tst_employee_form.moc"
