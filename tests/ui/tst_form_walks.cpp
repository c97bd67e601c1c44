// Walks over the forms.
// - Closing: every form opened by name, filled where it requires input and saved while the server holds
//   the reply back; the form is closed (Back) and only then does the reply come. The late reply must find
//   nothing of the form it would touch: under the sanitizers a read of the freed form ends the run.
// - Fill and send: every registered edit form (a form without a case fails) opened on a record with
//   300-character texts and entries it cannot show, saved unchanged: the body holds every value as
//   stored. The same forms with every removable row removed and every optional text cleared: the body
//   holds none of them. And opened over values of a kind the form does not read (a number, an object,
//   null where a text is read): none shows as "null", and each goes back as stored.
// - Untouched goes back as stored: every text the form sends stored with a no-break space, CR, CRLF, a
//   line separator, a tab, trailing spaces and HTML entities, and in turn as an object, a list and a
//   number (every number as a text): saved untouched, each key holds exactly the stored value (a number
//   may go as its text, and a text of a number as the number). And one
//   text field edited at a time: only the key that carries the edit differs from the untouched save.
// - Second saves: every edit form still open after an accepted save (walked as the user it is for, and
//   come back to only once the server holds its first save) saved again: the change left in place,
//   another field changed, the value put back, a field changed while the first save's reply was held,
//   and after a refused first save; each key carries what its field shows.
// - Typed while saving: every form the walks open (and the saved-filter editors), saved while the server
//   holds the reply back, keys pressed into its first text field, then the reply: a form that closes
//   once stored took none of them (what it showed is what it sent), a form that stays open shows them
//   (its next save sends them).
// - Filter names: a saved-filter editor keeps a longer name set into it whole, and typing stops at 255.
#include "test_main.h"
#include "core/detach.h"
#include "core/session_work.h"
#include "modules/filters/Ticket/ticket_create_filter_screen.h"
#include "modules/leads/leads_create_filter_screen.h"
#include "modules/service_contact/service_contact_screens.h"
#include "modules/task/task_create_filter_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/vendor/vendor_invoice_forms.h"
#include "shared/forms/edit_forms.h"
#include "shared/forms/form_screen.h"
#include "shared/forms/input_lock.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/toast.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include "screen_walk.h"

#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>

namespace {

// Where the forms write.
const QStringList writePaths = {"api/create", "api/edit", "api/addNote",    "api/editNote", "api/sendMessageFromApp",
                                "api/update", "api/note", "api/upload-file"};

const QString longText = QString(150, u'a') + QString(150, u'b');

// The case of a registered edit form (by its name; it opens on the first seeded record of its model): the
// text keys made 300 characters long, other values set, and the keys it must send; every stored value it
// sends must go back as stored.
// Cleared: what the form sends for each key named when every removable row is removed and every
// optional value cleared (the body holds none of them; an entry no row shows stays in its place).
// Odd: values of a kind the form does not read there (a number, an object, null where a text is read),
// laid over the record; saved unchanged, each goes back as stored (null may go back as an empty text).
struct EditCase {
    const char* name;
    QStringList longKeys;
    const char* extra; // JSON object laid over the record
    QStringList kept;
    const char* cleared; // JSON object: key -> the value sent
    const char* odd;     // JSON object laid over the record
    // Keys the untouched walk leaves as they are, each with why.
    QStringList fixed = {};
    // A key the form sends whose field shows another stored key: key -> the key shown.
    QHash<QString, QString> shownFrom = {};
    // Where the form's own value for a stored shape differs from its rule's: shape -> key -> what goes
    // out (as in the shapes table; "untried": the shape is not stored there).
    QHash<QString, QHash<QString, const char*>> shaped = {};
};

const QList<EditCase>& editCases()
{
    static const QList<EditCase> cases = {
        {"CustomerEditScreen",
         {"organization_name", "department", "name", "unit", "address", "city", "postal"},
         R"({"other_addresses":[{"prov":"ON","city":"LONG","country":"CA","unit":"2","address":"5 Bank St","postal":"K1P 1A1"},
             {"prov":"ON","city":"Ottawa","country":"CA","unit":"3","address":"7 Elgin St","postal":12345},
             {"id":7,"prov":"ON","city":"Kingston","country":"CA","unit":"","address":"1 Main","postal":"K7L"}],
            "other_contacts":[{"salutation":"mr","name":"LONG","email":"alex@example.com","phone":"+1 416 555 0199"},
             {"id":7,"salutation":"ms","name":"Dana","email":"dana@example.com","phone":"+1 416 555 0198"}]})",
         {"organization_name", "department", "name", "email", "phone", "unit", "address", "city", "postal", "other_addresses",
          "other_contacts"},
         R"({"other_addresses":[],"other_contacts":[],"username":""})",
         R"({"is_business":0,"remote_access":0,"organization_name":5,"department":{"text":"Sales"},"username":null,"salutation":7,"prov":12,"billing_end_date":20250131})",
         {"language", "billing_frequency"}, // a value the form does not offer asks for a pick
         {},
         {{"absent", {{"salutation", R"("")"}}}}}, // no salutation is the empty text
        {"EditTaskScreen",
         {"title", "description"},
         "{}",
         {"title", "description", "state", "priority", "due_date"},
         R"({"description":""})",
         R"({"description":5})",
         {"state"}}, // a state the form does not offer asks for a pick
        {"TeamEditScreen",
         {"name", "team description"},
         "{}",
         {"name", "team description", "manager"},
         "{}",
         R"({"team description":{"text":"Installations"}})",
         {},
         {},
         {{"absent", {{"manager", "untried"}}}}}, // no pick asks for one
        {"ServiceEditScreen",
         {"name", "category", "type"},
         "{}",
         {"name", "category", "type", "amount", "active"},
         R"({"description":"","invoice_footer_text":""})",
         R"({"category":5})"},
        {"VendorEditScreen",
         {"name", "unit", "address", "city", "postal"},
         R"({"email":"sales1@cable.com","is_business":1,"prov":"ON","country":"CA",
            "other_contacts":[{"name":"LONG","email":"dana@cable.com","phone":"+14165550121"},
             {"id":7,"name":"Omar","email":"omar@cable.com","phone":"+14165550122"},
             {"name":"Lina","email":"lina@cable.com","phone":14165550123}, "Sam +14165550124"],
            "other_addresses":[{"unit":"LONG","address":"88 Harbour Road","city":"Vancouver","prov":"BC","country":"CA","postal":"V6B 1A1"},
             {"unit":"2","address":"9 Nile Street","city":"Cairo","prov":"ZZ","country":"EG","postal":11511},
             {"id":7,"unit":"","address":"1 Main","city":"Kingston","prov":"ON","country":"CA","postal":"K7L"}, null]})",
         {"name", "email", "phone", "unit", "address", "city", "postal", "is_business", "prov", "country", "other_contacts",
          "other_addresses"},
         R"({"other_addresses":[null],"other_contacts":["Sam +14165550124"]})",
         R"({"unit":5,"postal":{"code":"V6B"}})"},
        {"EmployeeEditScreen",
         {"name", "personal_phone", "personal_email", "address", "city", "postal", "username", "email", "phone"},
         R"({"active":1,"Works_no_more":0,"start_date":"2024-01-15T08:30:00.000000Z","end_date":"2025-06-30T00:00:00.000000Z",
            "days_off":["Saturday","Sunday"],"remote_access":1,"email_two_factor_enabled":1,"manager":"2","supervisor":3,
            "roles":["1",7],"language":"en"})",
         {"name", "start_date", "end_date", "days_off", "manager", "supervisor", "roles", "language"},
         R"({"personal_phone":"","personal_email":"","address":"","city":"","postal":""})",
         R"({"address":5,"city":{"name":"Ottawa"},"postal":null})",
         {},
         {},
         {{"absent", {{"manager", "untried"}, {"supervisor", "untried"}, {"language", "untried"}}}}}, // no pick asks for one
        {"LeadsEditScreen",
         {"name", "organization_name", "department", "email", "phone", "website", "leads_department", "unit", "branch", "city", "postal",
          "description"},
         R"({"is_business":1,"assign_type":"10","assign_to":["1",2],"status":"1","prov":"ON","country":"CA",
            "file":["leads/brief.pdf",{"file":"leads/plan.pdf"},5],
            "others_address":[{"prov":"BC","city":"LONG","country":"CA","unit":"3","department":"Stores","branch":"West","postal":"V6B 1A1"},
             {"prov":"ON","city":"Ottawa","country":"CA","unit":"4","department":"","branch":"East","postal":12345},
             {"id":7,"prov":"ON","city":"Kingston","country":"CA","unit":"","department":"","branch":"","postal":"K7L"}, "Depot"],
            "contact_person":[{"name":"LONG","email":"nadia@lakeside.example","title":"Manager","phone":"+1 647 555 0140"},
             {"id":7,"name":"Ravi","email":"ravi@lakeside.example","title":"Buyer","phone":"+1 647 555 0141"},
             {"name":"Ana","email":"ana@lakeside.example","title":"Owner","phone":16475550142}, 9]})",
         {"is_business",      "assign_type", "assign_to",   "status", "organization_name",
          "department",       "name",        "email",       "phone",  "website",
          "leads_department", "unit",        "branch",      "city",   "prov",
          "country",          "postal",      "description", "file",   "others_address",
          "contact_person"},
         R"({"description":"","file":[{"file":"leads/plan.pdf"},5],"others_address":["Depot"],"contact_person":[9]})",
         R"({"website":5,"branch":{"name":"West"},"description":null})"},
        {"TicketEditScreen",
         {"subject", "content"},
         R"({"images":["tickets/a.png",5],"video":[null,"tickets/clip.mp4"],"files":[7,{"file":"tickets/b.pdf","size":3},{"size":4}]})",
         {"subject", "content", "employee_id", "team_id", "list_status", "list_ticket_types", "priority", "images", "video", "files"},
         R"({"images":[5],"video":[null],"files":[7,{"size":4}],"content":"<p></p>"})",
         R"({"content":{"html":"<p>Paper jam</p>"}})",
         {},
         {},
         {{"absent", {{"list_status", R"(" ")"}, {"list_ticket_types", R"(" ")"}}}}},
        {"CustomerTicketEditScreen",
         {"subject", "content"},
         R"({"images":["tickets/a.png",5]})",
         {"subject", "content", "list_ticket_types", "priority", "images"},
         R"({"images":[5],"content":""})",
         R"({"content":5})",
         {},
         {},
         {{"absent", {{"list_ticket_types", R"("")"}, {"priority", R"("")"}}}}},
        {"CustomerServiceEditScreen",
         {},
         "{}",
         {"service_id", "repeat", "quantity", "amount", "start_date", "end_date"},
         R"({"amount":"","quantity":"","tax":"","total":""})",
         R"({"repeat":{"every":3}})",
         {},
         {},
         {{"absent", {{"repeat", R"("")"}}}}}, // the repeat code as text
        {"ServiceContactEditScreen",
         {"company_name", "what_for", "contact_name", "address"},
         "{}",
         {"what_for", "company_name", "contact_name", "phone", "email", "address"},
         "{}",
         R"({"what_for":5,"contact_name":{"first":"Rita","last":"Gomez"},"address":{"line":"12 King St W"}})"},
        {"VendorInvoiceEditScreen",
         {"invoice_number"},
         "{}",
         {"invoice_number", "tax", "total_before_tax", "shipping", "total", "files"},
         R"({"files":[]})",
         R"({"invoice_number":1001})",
         {},
         {},
         {{"absent",
           {{"tax", R"("0")"}, {"total_before_tax", R"("0")"}, {"shipping", R"("0")"}, {"total", R"("0")"}}}}}, // amounts start at 0
        {"QuoteEditScreen",
         {"name", "branch", "city", "unit"},
         R"({"email":"orders@lakeside.example","postal":"M5V 2T6","prov":"ON","leads_department":"Stores","select_leads_or_add":"Custom",
            "list_services":[{"name":"Lawn Care","service_id":"1","category":"Outdoor","description":"<p>Weekly&nbsp;<b>mowing</b> &amp; edging</p>\r\n<p>two</p>","amount":"45.00","quantity":"3"},
             {"name":"Gutter Check","service_id":"4","category":"Maintenance","description":"Plain text","amount":80.5,"quantity":2},
             "Window wash, phoned in"]})",
         {"name", "email", "phone", "branch", "city", "postal", "prov", "unit", "quote_number", "state", "date", "select_leads_or_add",
          "list_services", "country"},
         R"({"list_services":["Window wash, phoned in"]})",
         R"({"branch":{"code":"V6B"},"quote_number":"Q-4004","city":5,"postal":null})",
         {},
         {{"department", "leads_department"}},
         // A quote without them is for a lead, lead 1, new, in Canada; a line's service id is a text; a
         // line's number is sent as its text.
         {{"absent",
           {{"country", R"("Canada")"},
            {"leads_id", R"("1")"},
            {"select_leads_or_add", R"("Leads")"},
            {"state", R"("new")"},
            {"list_services.service_id", R"("")"}}},
          {"number", {{"list_services.amount", R"("7")"}, {"list_services.quantity", R"("7")"}, {"list_services.service_id", R"("7")"}}}}},
    };
    return cases;
}

// The case of a registered edit form; none when the table has no row for it.
const EditCase* caseNamed(const QString& name)
{
    for (const EditCase& edit : editCases())
        if (name == QLatin1String(edit.name))
            return &edit;
    return nullptr;
}

const forms::EditForm& registeredForm(const EditCase& edit)
{
    for (const forms::EditForm& form : forms::editForms())
        if (form.name == QLatin1String(edit.name))
            return form;
    qFatal("%s has a case but is not a registered edit form", edit.name);
}

// The case of the data row's registered edit form, as `edit`; the row fails when the table has none.
#define FETCH_EDIT_CASE(edit)                                                                                                              \
    QFETCH(QString, form);                                                                                                                 \
    const EditCase* edit##Found = caseNamed(form);                                                                                         \
    QVERIFY2(edit##Found, qPrintable(form + QStringLiteral(" is a registered edit form without a case in the table")));                    \
    const EditCase& edit = *edit##Found

// A data row for every registered edit form; or for those of one half of the registry (0 or 1), for a
// walk long enough to be run in two.
void addEditFormRows(int half = -1)
{
    QTest::addColumn<QString>("form");
    const auto& registered = forms::editForms();
    const qsizetype middle = (qsizetype(registered.size()) + 1) / 2;
    for (qsizetype at = 0; at < qsizetype(registered.size()); ++at)
        if (half < 0 || (at < middle) == (half == 0))
            QTest::newRow(qPrintable(registered[at].name)) << registered[at].name;
}

// A date-time text as the moment it names; a date alone as its midnight. Invalid for any other text.
QDateTime momentOf(const boost::json::value& value)
{
    if (!value.is_string())
        return {};
    QString text = json::textOf(value);
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDate::fromString(text, QStringLiteral("yyyy-M-d")).startOfDay();
    return moment;
}

// Whether a value sent holds the stored one: the same value, a number as its text, a flag of 1 or 0 as
// true or false, members (objects with an "id") as their ids, a list of texts as the text the field
// shows ("a, b"), a date-time as the same moment written the way the form writes it.
bool holdsStored(const boost::json::value& sent, const boost::json::value& stored)
{
    if (sent == stored)
        return true;
    if (const auto* items = stored.if_array(); items && sent.is_string()) {
        QStringList texts;
        for (const auto& item : *items)
            texts << json::textOf(item);
        return json::textOf(sent) == texts.join(QStringLiteral(", "));
    }
    if (const QDateTime was = momentOf(stored); was.isValid())
        return momentOf(sent) == was;
    if (sent.is_bool())
        return stored.is_int64() && stored.get_int64() == (sent.get_bool() ? 1 : 0);
    if (const auto* members = stored.if_array(); members && sent.is_array() && sent.get_array().size() == members->size())
        return std::equal(members->begin(), members->end(), sent.get_array().begin(), [](const auto& member, const auto& item) {
            if (!member.is_object())
                return item == member;
            if (const auto* entry = member.if_object(); entry && item.is_object()) // a row: each stored member held
                return std::all_of(entry->begin(), entry->end(), [&item](const auto& kept) {
                    const auto* value = item.get_object().if_contains(kept.key());
                    return value && holdsStored(*value, kept.value());
                });
            return member.is_object() && member.get_object().contains("id") && !item.is_structured() &&
                json::textOf(member.get_object().at("id")) == json::textOf(item);
        });
    return !stored.is_structured() && !sent.is_structured() && json::textOf(sent) == json::textOf(stored);
}

// The record of a case: the first seeded one, its long texts, the extra values; "LONG" in a list entry
// stands for the long text too.
// The first seeded record of a model as it was before the walk saved anything (its saves change the
// server's records).
boost::json::object seededRecord(testsupport::World& world, const QString& model)
{
    static QHash<QString, boost::json::object> seeded;
    if (!seeded.contains(model))
        seeded.insert(model, screenwalk::firstRecord(world, model));
    return seeded.value(model);
}

boost::json::object caseRecord(testsupport::World& world, const EditCase& edit)
{
    boost::json::object record = seededRecord(world, registeredForm(edit).model);
    for (const QString& key : edit.longKeys)
        record[key.toStdString()] = longText.toStdString();
    QString extra = QString::fromUtf8(edit.extra);
    extra.replace(QStringLiteral("\"LONG\""), QStringLiteral("\"%1\"").arg(longText));
    const boost::json::value extras = json::parse(extra.toStdString()).value();
    for (const auto& [key, value] : extras.as_object())
        record[key] = value;
    return record;
}

// Whether a number goes back as its text or a text of a number as the number, or a flag of 1 or 0 as true
// or false: the forms send ids, flags and amounts in the shape their server takes, which reads both alike.
bool sameNumber(const boost::json::value& sent, const boost::json::value& stored)
{
    if (sent.is_bool()) // a flag stored as 1 or 0, or as their texts
        return json::textOf(stored) == (sent.get_bool() ? QLatin1String("1") : QLatin1String("0"));
    return (sent.is_number() || stored.is_number()) && !sent.is_structured() && !stored.is_structured() &&
        json::textOf(sent) == json::textOf(stored);
}

// A key sent otherwise than stored, for a failure's text.
QString sentAs(const QString& key, const boost::json::value* sent, const boost::json::value& stored)
{
    return QStringLiteral("%1 sent as %2, stored as %3")
        .arg(key, sent ? QString::fromStdString(json::serialize(*sent)) : QStringLiteral("nothing"),
             QString::fromStdString(json::serialize(stored)));
}

// The messages the form's checks show, for a failure's text.
QString errorsOf(const QPointer<FormScreen>& form)
{
    if (!form)
        return QStringLiteral("the form closed");
    QStringList errors;
    for (auto* field : form->findChildren<CustomTextFormField*>())
        if (!field->errorText().isEmpty())
            errors << field->controller()->accessibleName() + QStringLiteral(": ") + field->errorText();
    for (auto* box : form->findChildren<LabelledDropdown*>())
        if (!box->errorText().isEmpty())
            errors << box->label() + QStringLiteral(": ") + box->errorText();
    return QStringLiteral("sent nothing; ") + errors.join(QStringLiteral(", "));
}

// Presses every button that removes a row ("remove…", "delete…"), each once, until none is left.
int removeRows(QWidget* form)
{
    // Rows just added to a shown form show on a queued call: they are on screen first.
    QCoreApplication::sendPostedEvents();
    QList<QPointer<QAbstractButton>> pressed;
    for (int round = 0; round < 100; ++round) {
        QAbstractButton* next = nullptr;
        for (auto* button : form->findChildren<QAbstractButton*>()) {
            const QString name = button->objectName().toLower();
            if ((name.startsWith(QLatin1String("remove")) || name.startsWith(QLatin1String("delete"))) && button->isVisibleTo(form) &&
                button->isEnabled() && !pressed.contains(button)) {
                next = button;
                break;
            }
        }
        if (!next)
            break;
        pressed << next;
        next->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::settle(10);
    }
    return int(pressed.size());
}

// Clears every text the user can edit, as a user does (select all, delete).
void clearTexts(QWidget* form)
{
    for (auto* edit : form->findChildren<QLineEdit*>())
        if (edit->isEnabled() && !edit->isReadOnly() && !qobject_cast<QComboBox*>(edit->parentWidget())) {
            edit->selectAll();
            edit->del();
        }
    for (auto* edit : form->findChildren<QPlainTextEdit*>())
        if (!edit->isReadOnly())
            edit->clear();
    for (auto* edit : form->findChildren<QTextEdit*>())
        if (!edit->isReadOnly())
            edit->clear();
}

// Refills the texts whose checks failed (`all`: also those that are not empty); the texts put in.
QStringList refillRequired(QWidget* form, bool all = false)
{
    QStringList refilled;
    if (auto* ticket = qobject_cast<TicketForm*>(form); ticket && !ticket->errorOf(QStringLiteral("Subject")).isEmpty()) {
        ticket->subjectField()->setText(QStringLiteral("Walk"));
        refilled << QStringLiteral("Walk");
    }
    if (auto* contact = qobject_cast<ServiceContactFormScreen*>(form); contact && contact->whatForError()->isVisibleTo(form)) {
        contact->whatForField()->setPlainText(QStringLiteral("Walk"));
        refilled << QStringLiteral("Walk");
    }
    for (auto* field : form->findChildren<CustomTextFormField*>())
        if (!field->errorText().isEmpty() && (all || field->text().isEmpty())) {
            field->setText(screenwalk::validValueFor(field->controller()->accessibleName()));
            refilled << field->text();
        }
    return refilled;
}

// A stored text with every kind of character a field may give back otherwise: a no-break space, CR,
// CRLF, a line separator, a paragraph separator, a tab, HTML with entities, trailing spaces.
QString trickyText(const QString& key)
{
    return key + QStringLiteral(" A\u00a0b\rc\r\nd\u2028e\u2029f\tg <p>x&nbsp;<b>y</b> &amp; z</p>  ");
}

// The value of `variant` for the stored text at `key`.
boost::json::value variantOf(const QString& variant, const QString& key)
{
    if (variant == QLatin1String("object"))
        return boost::json::object{{"text", key.toStdString()}};
    if (variant == QLatin1String("list"))
        return boost::json::array{key.toStdString()};
    if (variant == QLatin1String("number"))
        return 7;
    return json::toJson(trickyText(key));
}

// The text fields a user can type in, in the order the form made them.
QList<QWidget*> textFields(QWidget* form)
{
    QList<QWidget*> fields;
    for (auto* widget : form->findChildren<QWidget*>())
        if (screenwalk::isTypedField(widget, form))
            fields << widget;
    return fields;
}

// A value the check of a field named so takes, other than the one the walk refills it with and than
// the one it shows.
QString editedValueFor(QWidget* field)
{
    const QString shown = screenwalk::shownText(field);
    const QString valid = screenwalk::validValueFor(screenwalk::fieldName(field));
    if (valid == QLatin1String("1"))
        return shown == QLatin1String("2") ? QStringLiteral("3") : QStringLiteral("2");
    if (valid.contains(u'@'))
        return QStringLiteral("edited@example.com");
    if (valid.startsWith(u'+'))
        return QStringLiteral("+14165550199");
    if (valid.startsWith(QLatin1String("https:")))
        return QStringLiteral("https://example.org");
    return shown == QLatin1String("Edited") ? QStringLiteral("Edited again") : QStringLiteral("Edited");
}

// Replaces what the field shows by `text`, as a user does: select all, type.
void typeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->selectAll();
    else
        static_cast<QTextEdit*>(field)->selectAll();
    QTest::keyClicks(field, text);
}

// Whether an odd stored value went back as stored: the same value, a number as its text, null as null or
// an empty text.
bool keepsOdd(const boost::json::value& sent, const boost::json::value& stored)
{
    if (sent == stored)
        return true;
    if (stored.is_null())
        return sent.is_string() && sent.get_string().empty();
    return stored.is_number() && sent.is_string() && json::textOf(sent) == json::textOf(stored);
}

// The texts the form shows that give away a value it could not read: the word null.
QStringList nullsShown(QWidget* form)
{
    static const QRegularExpression odd(QStringLiteral("\\bnull\\b"));
    QStringList found;
    const auto check = [&](const QWidget* widget, const QString& text) {
        if (text.contains(odd))
            found << QStringLiteral("%1 %2: %3")
                         .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(80));
    };
    for (auto* edit : form->findChildren<QLineEdit*>())
        check(edit, edit->text());
    for (auto* edit : form->findChildren<QPlainTextEdit*>())
        check(edit, edit->toPlainText());
    for (auto* box : form->findChildren<QComboBox*>())
        check(box, box->currentText());
    return found;
}

int heldReplies(testsupport::World& world)
{
    int held = 0;
    for (const QString& path : writePaths)
        held += world.server().heldCount(path);
    return held;
}

// ---- The send rules: stored values in each shape a rule names, and what goes out for each untouched.

// A stored shape and, by rule, what an untouched field sends for it: a value (compared as JSON), "its
// text" (a number as its text, or as stored where the form does not show it), "stored"
// (exactly the stored value), "unsent" (no key), "blank" (a text of spaces, or no key), "null" (null or
// no key), "set"/"unset" (a flag as true/1 or false/0). A rule the shape does not name is not tried.
struct Shape {
    const char* name;
    const char* stored; // JSON; null here: the key is absent
    QHash<forms::Sent, const char*> sent;
};

const QList<Shape>& shapes()
{
    using S = forms::Sent;
    static const QList<Shape> table = {
        {"date",
         R"("2025-03-07")",
         {{S::DateTime, R"("2025-03-07 00:00:00.000")"}, {S::Day, R"("2025-3-7")"}, {S::IsoDay, R"("2025-03-07T00:00:00.000")"}}},
        {"midnight",
         R"("2025-03-07T00:00:00")",
         {{S::DateTime, R"("2025-03-07 00:00:00.000")"}, {S::Day, R"("2025-3-7")"}, {S::IsoDay, R"("2025-03-07T00:00:00.000")"}}},
        {"date-time Z",
         R"("2025-03-07T14:30:00Z")",
         {{S::DateTime, R"("2025-03-07 14:30:00.000Z")"}, {S::Day, "stored"}, {S::IsoDay, "stored"}}},
        {"date-time Z microseconds",
         R"("2025-03-07T14:30:00.000000Z")",
         {{S::DateTime, R"("2025-03-07 14:30:00.000Z")"}, {S::Day, "stored"}, {S::IsoDay, "stored"}}},
        {"local time",
         R"("2025-03-07 10:15:00")",
         {{S::DateTime, R"("2025-03-07 10:15:00.000")"}, {S::Day, "stored"}, {S::IsoDay, "stored"}}},
        {"finer than milliseconds", R"("2025-03-07T14:30:00.123456Z")", {{S::DateTime, "stored"}}},
        {"list", R"(["Sat","Sun"])", {{S::List, R"("Sat, Sun")"}}},
        {"number", "7", {{S::Text, "its text"}, {S::Choice, "its text"}, {S::List, "its text"}}},
        {"N/A", R"("N/A")", {{S::Text, R"("N/A")"}, {S::Choice, R"("N/A")"}, {S::List, R"("N/A")"}}},
        {"absent", nullptr, {{S::Text, "blank"}, {S::Choice, "null"}, {S::List, R"("")"}, {S::DateTime, "unsent"}, {S::Flag, "unset"}}},
        {"object",
         R"({"text":"Sales"})",
         {{S::Text, "stored"},
          {S::Choice, "stored"},
          {S::List, "stored"},
          {S::Stored, "stored"},
          {S::DateTime, "stored"},
          {S::Day, "stored"},
          {S::IsoDay, "stored"}}},
        {"formatted text",
         R"("A\u00a0b\rc\r\nd\u2028e\u2029f\tg <p>x&nbsp;<b>y</b> &amp; z</p>  ")",
         {{S::Text, "stored"}, {S::Stored, "stored"}}},
        {"flag 1", "1", {{S::Flag, "set"}}},
        {"flag 0", "0", {{S::Flag, "unset"}}},
        {"flag as a text", R"("1")", {{S::Flag, "stored"}}},
        {"flag as true", "true", {{S::Flag, "stored"}}},
        {"huge number", "1e30", {{S::Text, "its text"}, {S::Choice, "its text"}, {S::List, "its text"}, {S::Flag, "stored"}}},
        {"huge unsigned number",
         "18446744073709551615",
         {{S::Text, "its text"}, {S::Choice, "its text"}, {S::List, "its text"}, {S::Flag, "stored"}}},
        {"negative number", "-3", {{S::Text, "its text"}, {S::Choice, "its text"}, {S::List, "its text"}, {S::Flag, "stored"}}},
        {"fractional number", "2.5", {{S::Text, "its text"}, {S::Choice, "its text"}, {S::List, "its text"}, {S::Flag, "stored"}}},
        {"list as a text", R"("Sat, Sun")", {{S::List, R"("Sat, Sun")"}, {S::Own, "stored for a list"}}},
    };
    return table;
}

// The stored shapes are walked in three groups, each in a test of its own: the dates and times (every
// rule the shape names sends a date or a time), the numbers and flags, and the other values.
enum class ShapeGroup { Dates, Numbers, Values };
ShapeGroup groupOf(const Shape& shape)
{
    const QList<forms::Sent> rules = shape.sent.keys();
    if (std::all_of(rules.begin(), rules.end(), [](forms::Sent rule) {
            return rule == forms::Sent::DateTime || rule == forms::Sent::Day || rule == forms::Sent::IsoDay;
        }))
        return ShapeGroup::Dates;
    const auto stored = shape.stored ? json::parse(std::string_view(shape.stored)) : std::nullopt;
    if ((stored && (stored->is_number() || stored->is_bool())) || (rules.size() == 1 && rules.front() == forms::Sent::Flag))
        return ShapeGroup::Numbers;
    return ShapeGroup::Values;
}

// A data row for every registered edit form and every stored shape of the group its rules name.
void addShapeRows(ShapeGroup group)
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("shape");
    for (const forms::EditForm& form : forms::editForms())
        for (int at = 0; at < shapes().size(); ++at) {
            if (groupOf(shapes().at(at)) != group)
                continue;
            bool named = false;
            for (const forms::SendRule& rule : form.sent)
                named = named || shapes().at(at).sent.contains(rule.sent);
            if (named)
                QTest::newRow(qPrintable(form.name + QLatin1Char(' ') + QLatin1String(shapes().at(at).name))) << form.name << at;
        }
}

// Where a rule's key lies in a record: a key of the record, or "list.key" a key of the list's first entry.
boost::json::object* holderOf(boost::json::object& record, std::string_view& key)
{
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos)
        return &record;
    auto* list = record.if_contains(key.substr(0, dot));
    key = key.substr(dot + 1);
    if (!list || !list->is_array() || list->get_array().empty() || !list->get_array().front().is_object())
        return nullptr;
    return &list->get_array().front().get_object();
}

const boost::json::value* valueAt(const boost::json::object& record, std::string_view key)
{
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos)
        return record.if_contains(key);
    const auto* list = record.if_contains(key.substr(0, dot));
    if (!list || !list->is_array() || list->get_array().empty() || !list->get_array().front().is_object())
        return nullptr;
    return list->get_array().front().get_object().if_contains(key.substr(dot + 1));
}

// Why what went out for an untouched key breaks its rule; empty when it keeps it.
QString brokenRule(const char* expected, const boost::json::value* stored, const boost::json::value* sent)
{
    const QString want = QString::fromLatin1(expected);
    const auto shown = [](const boost::json::value* value) {
        return value ? QString::fromStdString(json::serialize(*value)) : QStringLiteral("nothing");
    };
    bool kept = false;
    if (want == QLatin1String("stored"))
        kept = sent && stored && *sent == *stored;
    else if (want == QLatin1String("unsent"))
        kept = !sent;
    else if (want == QLatin1String("blank"))
        kept = !sent || (sent->is_string() && json::textOf(*sent).trimmed().isEmpty());
    else if (want == QLatin1String("null"))
        kept = !sent || sent->is_null();
    else if (want == QLatin1String("stored for a list")) // what the form makes a list of: the value it could not read
        kept = !sent || (stored && (*sent == *stored || !sent->is_array()));
    else if (want == QLatin1String("its text")) // or the number itself, where the form does not show it
        kept = sent && stored && (*sent == *stored || *sent == boost::json::value(json::textOf(*stored).toStdString()));
    else if (want == QLatin1String("set"))
        kept = sent && (*sent == boost::json::value(true) || *sent == boost::json::value(1));
    else if (want == QLatin1String("unset"))
        kept = sent && (*sent == boost::json::value(false) || *sent == boost::json::value(0));
    else
        kept = sent && *sent == json::parse(std::string_view(expected)).value();
    if (kept)
        return {};
    return QStringLiteral("stored %1, sent %2, not %3").arg(shown(stored), shown(sent), want);
}

// Drops the stored record from a write's reply: {"status", "message"} is all that comes back.
void withoutRecord(devserver::Response& reply)
{
    auto answer = json::parse(reply.body.toStdString());
    if (!answer || !answer->is_object())
        return;
    answer->as_object().erase("data");
    reply.body = QByteArray::fromStdString(json::serialize(*answer));
}

// Whether the form's route is on the navigator's stack, shown or covered by others.
bool onStack(const ui::Navigator* navigator, const QWidget* form)
{
    if (!form)
        return false;
    const QList<QWidget*> screens = navigator->screens();
    return std::any_of(screens.begin(), screens.end(), [form](const QWidget* route) { return route == form || route->isAncestorOf(form); });
}

// Whether one of the form's rules names a stored shape.
bool namesShape(const forms::EditForm& form, const Shape& shape)
{
    return std::any_of(form.sent.begin(), form.sent.end(),
                       [&shape](const forms::SendRule& rule) { return shape.sent.contains(rule.sent); });
}

// `record` with every key whose rule the shape names stored in that shape (the keys the case leaves as
// they are aside); the rules of the keys stored so.
QList<const forms::SendRule*> shapedRecord(const EditCase& edit, const Shape& stored, boost::json::object& record)
{
    const QHash<QString, const char*> own = edit.shaped.value(QString::fromLatin1(stored.name));
    QList<const forms::SendRule*> tried;
    for (const forms::SendRule& rule : registeredForm(edit).sent) {
        std::string_view key = rule.key;
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        if (!stored.sent.contains(rule.sent) || edit.fixed.contains(name) || edit.shownFrom.contains(name) ||
            (own.contains(name) && std::string_view(own.value(name)) == "untried"))
            continue;
        boost::json::object* holder = holderOf(record, key);
        if (!holder)
            continue;
        if (stored.stored)
            (*holder)[key] = json::parse(std::string_view(stored.stored)).value();
        else
            holder->erase(key);
        tried << &rule;
    }
    return tried;
}
} // namespace

class TestFormWalks : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    QStringList forms_;
    bool walkedEveryForm_ = false;
    // The second saves: the forms come back to, and the forms seen to close after an accepted save (by
    // form, and " bare" for a reply without a record) with why.
    QSet<QString> cameBack_;
    QHash<QString, QString> closing_;
    // The forms the second saves walked (all, or one half of the registry).
    QSet<QString> savedTwice_;
    // The forms saved with keys pressed while the reply was held: those that took none (they close once
    // stored) and those that stay open.
    QStringList lockedWhileSaving_, openAfterSaving_;
    QSet<QString> closingForms() const
    {
        QSet<QString> names;
        for (const QString& key : closing_.keys())
            names << key.section(QLatin1Char(' '), 0, 0);
        return names - cameBack_;
    }

    // What a form of the walks tells of a save, as the user leaves it or not while the reply is held.
    enum class Leaving { Stays, Back, BackThenSignOut };
    struct Told {
        QString skipped; // why the form was not saved (not a form)
        QStringList texts;
    };
    Told toldAfterSave(const QString& name, bool refused, Leaving leaving)
    {
        Told told;
        const screenwalk::SignedInFor signedIn(*world_, name);
        screenwalk::ShownForm opened = screenwalk::showForm(*world_, name, QSize(1280, 900));
        if (!opened.form) {
            told.skipped = QStringLiteral("not a form");
            return told;
        }
        if (!opened.ready) {
            told.skipped = QStringLiteral("never ready: ") + opened.pending;
            return told;
        }
        const auto restore = qScopeGuard([this] {
            for (const QString& path : writePaths) {
                world_->server().release(path);
                world_->server().clearOverride(path);
            }
        });
        ui::Navigator* navigator = opened.root->navigator();
        QPointer<QWidget> form = opened.form;
        QPointer<FormScreen> writing = qobject_cast<FormScreen*>(form);
        QPointer<FilterEditorBase> filter = qobject_cast<FilterEditorBase*>(form);
        screenwalk::fillForm(form);
        testsupport::settle(50);
        screenwalk::fillForm(form);
        for (const QString& path : writePaths) {
            if (refused)
                world_->server().setOverride(path, {.status = 422, .body = R"({"message":"Walk refused."})"});
            world_->server().hold(path);
        }
        // Every notice from the save on, as it shows (a toast may have gone again by the end).
        QObject::connect(opened.root->messageBar(), &ui::MessageBar::barShown, opened.root.get(),
                         [&told](const QString& text) { told.texts << text; });
        QObject::connect(opened.root->toast(), &ui::Toast::shown, opened.root.get(), [&told](const QString& text) { told.texts << text; });
        const int waitingBefore = opened.root->messageBar()->waiting();
        // The save, awaited to its end however the form is left: its outcome is told by then.
        QCoro::Task<> saving = writing ? writing->submit() : filter->save();
        if (!QTest::qWaitFor([&] { return heldReplies(*world_) > 0 || !form; }, testsupport::room) || !form) {
            told.skipped = QStringLiteral("no write was held: ") + errorsOf(writing);
            return told;
        }
        if (leaving != Leaving::Stays)
            navigator->removeRouteOf(form); // what Back does, bar or system
        if (leaving == Leaving::BackThenSignOut)
            session::Work::endAll();
        for (const QString& path : writePaths)
            world_->server().release(path);
        QTest::qWaitFor([&] { return saving.isReady(); }, testsupport::room);
        screenwalk::settleReads(*world_);
        if (opened.root->messageBar()->waiting() > waitingBefore)
            told.texts << QStringLiteral("(a notice waits)");
        opened.root.reset();
        testsupport::settle(50);
        if (leaving == Leaving::BackThenSignOut)
            world_->signIn(QStringLiteral("admin"));
        return told;
    }

    // A form left (Back) while its save is on its way: see leftWhileSaving.
    void leaveWhileSaving()
    {
        QFETCH(QString, name);
        const Told refusedLeft = toldAfterSave(name, true, Leaving::Back);
        if (!refusedLeft.skipped.isEmpty())
            QSKIP(qPrintable(refusedLeft.skipped));
        const Told storedLeft = toldAfterSave(name, false, Leaving::Back);
        const Told storedStayed = toldAfterSave(name, false, Leaving::Stays);
        QVERIFY2(storedLeft.skipped.isEmpty() && storedStayed.skipped.isEmpty(), qPrintable(storedLeft.skipped + storedStayed.skipped));
        toldTable_ << QStringLiteral("%1: stored, left: %2 | refused, left: %3")
                          .arg(name, storedLeft.texts.join(QStringLiteral(" + ")), refusedLeft.texts.join(QStringLiteral(" + ")));
        QVERIFY2(!refusedLeft.texts.isEmpty(), qPrintable(name + QStringLiteral(" left while saving never told its refusal")));
        QVERIFY2(storedLeft.texts.isEmpty() == storedStayed.texts.isEmpty(),
                 qPrintable(QStringLiteral("%1 stored tells \"%2\" when left, \"%3\" when it stays")
                                .arg(name, storedLeft.texts.join(QStringLiteral(" + ")), storedStayed.texts.join(QStringLiteral(" + ")))));
    }
    QStringList toldTable_;

    // The form of a case opened on `record` in a new root, ready to save.
    struct Opened {
        std::unique_ptr<ui::Root> root;
        QPointer<FormScreen> form;
    };
    Opened openCase(const EditCase& edit, boost::json::object record)
    {
        Opened opened{testsupport::makeRoot(QSize(1280, 900)), nullptr};
        opened.root->setHome(new QWidget);
        opened.form = registeredForm(edit).open(std::move(record));
        opened.root->navigator()->push(new CubitAppScope(opened.form));
        screenwalk::settleReads(*world_);
        return opened;
    }

    // Submits the form; the body of the write it made, when it made one.
    std::optional<boost::json::object> submitted(const QPointer<FormScreen>& form, std::function<void()> beforeRetry = {})
    {
        QHash<QString, qsizetype> before;
        for (const QString& path : writePaths)
            before[path] = world_->server().requestsTo(path).size();
        const auto written = [&]() -> std::optional<boost::json::object> {
            for (const QString& path : writePaths)
                if (const auto sent = world_->server().requestsTo(path); sent.size() > before.value(path) && sent.last().json())
                    return sent.last().json()->as_object();
            return std::nullopt;
        };
        detach(form->submit());
        // The checks run before the save starts: a form that is not saving now was stopped by them, by a
        // value the walk refills or by a lookup still on its way (a busy machine sends a form's lookups one
        // after the other more slowly than the reads seemed to settle): its reads are let in, the values
        // refilled, and it is saved again until it saves.
        QElapsedTimer retried;
        retried.start();
        while (beforeRetry && form && !written() && !form->isSaving() && retried.elapsed() < testsupport::room) {
            screenwalk::settleReads(*world_);
            beforeRetry();
            detach(form->submit());
        }
        if (!QTest::qWaitFor([&] { return bool(written()); }, testsupport::room))
            return std::nullopt;
        return written();
    }

    // The case's form saved untouched, then once for each of its text fields with that field edited: only
    // the key that carries the edit differs.
    void editOneByOne()
    {
        FETCH_EDIT_CASE(edit);
        boost::json::object record = caseRecord(*world_, edit);
        for (auto& [key, value] : record)
            if (const QString name = QString::fromStdString(std::string(key));
                value.is_string() && name != QLatin1String("id") && !edit.fixed.contains(name))
                value = json::toJson(trickyText(name));
        // Saves the form with the field at `at` (none: -1) edited; the body, the text typed and the
        // field's name.
        struct Saved {
            std::optional<boost::json::object> body;
            QString typed, field, errors;
            int fields = 0;
        };
        const auto save = [&](int at) {
            Saved saved;
            Opened opened = openCase(edit, record);
            QPointer<FormScreen> screen = opened.form;
            if (!QTest::qWaitFor([&] { return screen->isReady(); }, testsupport::room))
                return saved;
            const QList<QWidget*> fields = textFields(screen);
            saved.fields = int(fields.size());
            if (at >= 0 && at < fields.size()) {
                QWidget* field = fields.at(at);
                saved.field = QString::fromLatin1(field->metaObject()->className()) + QLatin1Char(' ') + screenwalk::fieldName(field);
                saved.typed = editedValueFor(field);
                typeInto(field, saved.typed);
            }
            // Past the checks the stored values do not pass, in every save alike.
            saved.body = submitted(screen, [&screen] { refillRequired(screen, true); });
            if (!saved.body)
                saved.errors = errorsOf(screen);
            opened.root.reset();
            testsupport::settle(50);
            return saved;
        };
        const Saved untouched = save(-1);
        QVERIFY2(untouched.body, qPrintable(untouched.errors));
        QVERIFY(untouched.fields > 0);
        QStringList wrong;
        for (int at = 0; at < untouched.fields; ++at) {
            const Saved edited = save(at);
            if (!edited.body) {
                wrong << QStringLiteral("%1: typed %2, %3").arg(edited.field, edited.typed, edited.errors);
                continue;
            }
            QStringList differs;
            bool carried = false;
            for (const auto& [key, value] : *edited.body) {
                const boost::json::value* before = untouched.body->if_contains(key);
                if (before && *before == value)
                    continue;
                differs << QString::fromStdString(std::string(key));
                carried = carried || QString::fromStdString(json::serialize(value)).contains(edited.typed);
            }
            for (const auto& [key, value] : *untouched.body)
                if (!edited.body->contains(key))
                    differs << QString::fromStdString(std::string(key));
            if (differs.size() != 1 || !carried)
                wrong
                    << QStringLiteral("%1 typed %2: keys changed: %3").arg(edited.field, edited.typed, differs.join(QStringLiteral(", ")));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    }

    // The case's record with the keys in the row's shape, saved untouched: each key goes out by its rule.
    void goesOutByItsRule()
    {
        QFETCH(int, shape);
        FETCH_EDIT_CASE(edit);
        const Shape& stored = shapes().at(shape);
        boost::json::object record = caseRecord(*world_, edit);
        const QHash<QString, const char*> own = edit.shaped.value(QString::fromLatin1(stored.name));
        const QList<const forms::SendRule*> tried = shapedRecord(edit, stored, record);
        QVERIFY(!tried.isEmpty());
        Opened opened = openCase(edit, record);
        QPointer<FormScreen> screen = opened.form;
        QTRY_VERIFY2(screen->isReady(), qPrintable(screen->pending().join(QStringLiteral(", "))));
        QStringList refilled;
        const auto sent = submitted(screen, [&] { refilled = refillRequired(screen, true); });
        QVERIFY2(sent, qPrintable(errorsOf(screen)));
        QStringList broken;
        for (const forms::SendRule* rule : std::as_const(tried)) {
            const boost::json::value* got = valueAt(*sent, rule->key);
            if (got && got->is_string() && refilled.contains(json::textOf(*got)))
                continue; // past a check the stored value does not pass
            const QString name = QString::fromUtf8(rule->key.data(), qsizetype(rule->key.size()));
            if (const QString why = brokenRule(own.value(name, stored.sent.value(rule->sent)), valueAt(record, rule->key), got);
                !why.isEmpty())
                broken << name + QStringLiteral(": ") + why;
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral("\n"))));
        opened.root.reset();
        testsupport::settle(50);
    }

    // The rows of the second saves of one half of the registered forms (0 or 1), every row of a form in order.
    static void addSecondSaveRows(int half)
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("shape"); // -1: the case's record
        QTest::addColumn<QString>("second");
        const auto& registered = forms::editForms();
        const qsizetype middle = (qsizetype(registered.size()) + 1) / 2;
        for (qsizetype index = 0; index < qsizetype(registered.size()); ++index) {
            if ((index < middle) != (half == 0))
                continue;
            const forms::EditForm& form = registered[index];
            for (const char* second : {"left in place", "another field", "put back"})
                for (const char* reply : {"", ", reply without a record"})
                    QTest::newRow(qPrintable(form.name + QLatin1Char(' ') + QLatin1String(second) + QLatin1String(reply)))
                        << form.name << -1 << QString::fromLatin1(second) + QLatin1String(reply);
            for (const char* reply : {"", ", reply without a record"})
                QTest::newRow(qPrintable(form.name + QStringLiteral(" typed while held") + QLatin1String(reply)))
                    << form.name << -1 << QStringLiteral("typed while held") + QLatin1String(reply);
            for (const char* second : {"", ", another field", ", typed while held"})
                QTest::newRow(qPrintable(form.name + QStringLiteral(" refused first") + QLatin1String(second)))
                    << form.name << -1 << QStringLiteral("refused first") + QLatin1String(second);
            for (int at = 0; at < shapes().size(); ++at) {
                if (!namesShape(form, shapes().at(at)))
                    continue;
                for (const char* reply : {"", ", reply without a record"})
                    QTest::newRow(qPrintable(form.name + QLatin1Char(' ') + QLatin1String(shapes().at(at).name) + QLatin1String(reply)))
                        << form.name << at << QStringLiteral("left in place") + QLatin1String(reply);
            }
        }
    }

    // A second save of the row's form (see secondSaveSendsWhatItShows).
    void saveTwice()
    {
        QFETCH(int, shape);
        QFETCH(QString, second);
        FETCH_EDIT_CASE(edit);
        savedTwice_ << QString::fromLatin1(edit.name);
        const bool refused = second.startsWith(QLatin1String("refused first"));
        const bool bare = second.endsWith(QLatin1String(", reply without a record"));
        second.remove(QStringLiteral(", reply without a record"));
        second.remove(QRegularExpression(QStringLiteral("^refused first(, )?")));
        if (second.isEmpty())
            second = QStringLiteral("left in place");
        const bool whileHeld = second == QLatin1String("typed while held");
        // A form seen to close after an accepted save is not opened again for each stored shape.
        const QString closedKey = form + (bare ? QStringLiteral(" bare") : QString());
        if (!refused && closing_.contains(closedKey))
            QSKIP(qPrintable(closing_.value(closedKey)));
        // As the user the form is for: a portal form as the customer whose ticket it is.
        const screenwalk::SignedInFor signedIn(*world_, form);
        QVERIFY(signedIn.ready());
        boost::json::object record = caseRecord(*world_, edit);
        if (shape >= 0)
            QVERIFY(!shapedRecord(edit, shapes().at(shape), record).isEmpty());
        // The server holds the record the form opens on (no earlier row's save), so that the first save's
        // change is one it stored now.
        const QString model = registeredForm(edit).model;
        const QString id = json::textOr(record, "id");
        boost::json::object* onServer = world_->server().store().find(model, id);
        QVERIFY(onServer);
        *onServer = record;
        Opened opened = openCase(edit, record);
        ui::Navigator* navigator = opened.root->navigator();
        QPointer<FormScreen> screen = opened.form;
        QTRY_VERIFY2(screen->isReady(), qPrintable(screen->pending().join(QStringLiteral(", "))));
        const QList<QWidget*> fields = textFields(screen);
        QVERIFY(!fields.isEmpty());
        QPointer<QWidget> field = fields.first();
        const QString shown = screenwalk::shownText(field);
        const QString typed = editedValueFor(field);
        const auto clearOverrides = [this] {
            for (const QString& path : writePaths)
                world_->server().clearOverride(path);
        };
        const auto cleared = qScopeGuard(clearOverrides);
        const auto released = qScopeGuard([this] {
            for (const QString& path : writePaths)
                world_->server().release(path);
        });
        for (const QString& path : writePaths) {
            if (whileHeld)
                world_->server().hold(path);
            if (refused)
                world_->server().setOverride(path, {.status = 422, .body = R"({"message":"Not now."})"});
            else if (bare)
                world_->server().setOverride(path, {.reshape = withoutRecord});
        }
        typeInto(field, typed);
        const auto first = submitted(screen, [&screen] { refillRequired(screen); });
        QVERIFY2(first, qPrintable(errorsOf(screen)));
        // The key that carried the edit: the one sent as typed where the record held something else, else
        // one whose value holds what was typed.
        QString key;
        for (const auto& [name, value] : *first) {
            const boost::json::value* was = record.if_contains(name);
            if (!value.is_structured() && json::textOf(value) == typed && !(was && !was->is_structured() && json::textOf(*was) == typed)) {
                key = QString::fromStdString(std::string(name));
                break;
            }
            if (QString::fromStdString(json::serialize(value)).contains(typed))
                key = QString::fromStdString(std::string(name));
        }
        QVERIFY2(!key.isEmpty(), "the edit went out under no key");
        // What changes before the second save: the field changed (and what it showed before) and the text
        // it shows.
        QPointer<QWidget> changed;
        QString changedFrom, between;
        const auto change = [&](QWidget* next) {
            changed = next;
            changedFrom = screenwalk::shownText(next);
            typeInto(next, editedValueFor(next));
        };
        if (whileHeld) {
            // Another field (the one there is, where there is one) changed while the reply is on its way.
            QTRY_VERIFY(heldReplies(*world_) > 0);
            QVERIFY(screen && screen->isSaving());
            const QList<QWidget*> now = textFields(screen);
            change(now.size() > 1 ? now.at(1) : now.at(0));
            for (const QString& path : writePaths)
                world_->server().release(path);
        }
        QTRY_VERIFY(!screen || !screen->isSaving());
        testsupport::settle(50);
        // What the server holds now: a key the first save did not send may go out as that the second time.
        const boost::json::object* held = world_->server().store().find(model, id);
        const boost::json::object heldNow = held ? *held : boost::json::object();
        // An accepted first save changed what the server holds to what was typed: exactly, where the form
        // sends the text as typed; a closing form's too.
        if (!refused) {
            const std::string at = key.toStdString();
            const boost::json::value* stored = heldNow.if_contains(at);
            const boost::json::value* was = record.if_contains(at);
            const boost::json::value& sentFirst = first->at(at);
            const bool asTyped = sentFirst.is_string() && json::textOf(sentFirst) == typed;
            const bool storedIt = stored && (!was || *was != *stored) &&
                (asTyped ? stored->is_string() && json::textOf(*stored) == typed
                         : QString::fromStdString(json::serialize(*stored)).contains(typed));
            QVERIFY2(storedIt,
                     qPrintable(QStringLiteral("the first save was not stored: %1 held as %2, %3 before it")
                                    .arg(key, stored ? QString::fromStdString(json::serialize(*stored)) : QStringLiteral("nothing"),
                                         was ? QString::fromStdString(json::serialize(*was)) : QStringLiteral("nothing"))));
        }
        if (!onStack(navigator, screen)) {
            // Gone for good: the user cannot come back to it. A refused save never closes a form.
            QVERIFY2(!refused, "a refused save closed the form");
            QTRY_VERIFY2(!screen, "the form left the navigator but lives on");
            closing_.insert(closedKey, QStringLiteral("%1 closes after an accepted save").arg(form));
            QSKIP(qPrintable(closing_.value(closedKey)));
        }
        // A form is come back to after an accepted save only once the server holds what it sent.
        if (!refused)
            cameBack_ << form;
        clearOverrides();
        if (bare)
            for (const QString& path : writePaths)
                world_->server().setOverride(path, {.reshape = withoutRecord});
        // Back over whatever the save opened on top of the form.
        while (screen && !navigator->isCurrent(screen) && navigator->pop()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            testsupport::settle(20);
        }
        QVERIFY2(screen && navigator->isCurrent(screen), "the form cannot be come back to");
        QVERIFY(field);
        if (second == QLatin1String("put back")) {
            typeInto(field, shown);
            between = shown;
        } else if (second == QLatin1String("another field")) {
            const QList<QWidget*> now = textFields(screen);
            if (now.size() < 2)
                QSKIP("the form has one text field");
            change(now.at(1));
        }
        if (changed)
            between = screenwalk::shownText(changed);
        // Whether a value sent carries the text changed in between: as typed, or inside the markup a
        // field sends it as.
        const auto carries = [&between](const boost::json::value& value) {
            if (between.isEmpty())
                return false;
            if (!value.is_structured()) {
                const QString text = json::textOf(value);
                return text == between || (text.startsWith(u'<') && text.contains(between));
            }
            return QString::fromStdString(json::serialize(value))
                .contains(QString::fromStdString(json::serialize(boost::json::value(between.toStdString()))));
        };
        const auto again = submitted(screen, [&screen] { refillRequired(screen); });
        QVERIFY2(again, qPrintable(errorsOf(screen)));
        QStringList wrong;
        bool carried = false; // a key sent otherwise than the first time carries the change
        for (const auto& [name, value] : *again) {
            const QString sentKey = QString::fromStdString(std::string(name));
            const boost::json::value* before = first->if_contains(name);
            if (before && *before == value)
                continue;
            carried = carried || carries(value);
            if (const auto* server = heldNow.if_contains(name); !before && server && *server == value)
                continue;
            const QString text = QString::fromStdString(json::serialize(value));
            if (!carries(value) || (second == QLatin1String("put back") && sentKey != key))
                wrong << QStringLiteral("%1 sent as %2 the second time, %3 the first")
                             .arg(sentKey, text.left(120),
                                  before ? QString::fromStdString(json::serialize(*before)).left(120) : QStringLiteral("not sent"));
        }
        for (const auto& [name, value] : *first)
            if (!again->contains(name))
                wrong << QStringLiteral("%1 not sent the second time").arg(QString::fromStdString(std::string(name)));
        // The field changed in between goes out as it shows.
        if (changed && between != changedFrom && !carried)
            wrong << QStringLiteral("%1 (%2) sent under no key the second time").arg(between, screenwalk::fieldName(changed));
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QStringLiteral("%1 typed into %2 (%3 shown at first):\n").arg(typed, key, shown.left(60)) +
                            wrong.join(QStringLiteral("\n"))));
        opened.root.reset();
        testsupport::settle(50);
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));
        for (const forms::EditForm& form : forms::editForms())
            seededRecord(*world_, form.model);
    }

    void cleanupTestCase()
    {
        qInfo("forms walked: %s", qPrintable(forms_.join(QStringLiteral(", "))));
        if (!lockedWhileSaving_.isEmpty() || !openAfterSaving_.isEmpty()) {
            qInfo("take no input while saving: %s", qPrintable(lockedWhileSaving_.join(QStringLiteral(", "))));
            qInfo("stay open after a save: %s", qPrintable(openAfterSaving_.join(QStringLiteral(", "))));
        }
        // The walk reaches the forms: a route that stops making a form shows here.
        if (walkedEveryForm_)
            QVERIFY(forms_.size() >= 10);
        world_.reset();
    }

    void editSendsWhatItHolds_data() { addEditFormRows(); }
    void editSendsWhatItHolds()
    {
        FETCH_EDIT_CASE(edit);
        const boost::json::object record = caseRecord(*world_, edit);
        auto root = testsupport::makeRoot(QSize(1280, 900));
        root->setHome(new QWidget);
        QPointer<FormScreen> screen = registeredForm(edit).open(record);
        root->navigator()->push(new CubitAppScope(screen));
        screenwalk::settleReads(*world_);
        QTRY_VERIFY2(screen->isReady(), qPrintable(screen->pending().join(QStringLiteral(", "))));
        QHash<QString, qsizetype> before;
        for (const QString& path : writePaths)
            before[path] = world_->server().requestsTo(path).size();
        detach(screen->submit());
        const auto written = [&]() -> std::optional<boost::json::object> {
            for (const QString& path : writePaths)
                if (const auto sent = world_->server().requestsTo(path); sent.size() > before.value(path) && sent.last().json())
                    return sent.last().json()->as_object();
            return std::nullopt;
        };
        QTRY_VERIFY2(written(), qPrintable(errorsOf(screen)));
        const boost::json::object sent = written().value();
        // The kept keys and every other stored key the form sends.
        QStringList changed;
        QStringList keys = edit.kept;
        for (const auto& member : sent)
            if (const QString key = QString::fromStdString(std::string(member.key())); record.contains(member.key()) && !keys.contains(key))
                keys << key;
        for (const QString& key : keys) {
            const boost::json::value* value = sent.if_contains(key.toStdString());
            const boost::json::value& stored = record.at(key.toStdString());
            if (!value || !holdsStored(*value, stored))
                changed << sentAs(key, value, stored);
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QStringLiteral("\n"))));
        root.reset();
        testsupport::settle(50);
    }

    // Every registered edit form shown as the only screen, where it has nowhere to close to: once its save
    // is stored it takes input again, and its next save is sent.
    void onlyScreenUsableAfterStored_data() { addEditFormRows(); }
    void onlyScreenUsableAfterStored()
    {
        FETCH_EDIT_CASE(edit);
        auto root = testsupport::makeRoot(QSize(1280, 900));
        QPointer<FormScreen> screen = registeredForm(edit).open(caseRecord(*world_, edit));
        root->setHome(new CubitAppScope(screen));
        screenwalk::settleReads(*world_);
        QTRY_VERIFY2(screen->isReady(), qPrintable(screen->pending().join(QStringLiteral(", "))));
        const auto sentSoFar = [this] {
            qsizetype count = 0;
            for (const QString& path : writePaths)
                count += world_->server().requestsTo(path).size();
            return count;
        };
        for (int save = 1; save <= 2; ++save) {
            const qsizetype before = sentSoFar();
            detach(screen->submit());
            QTRY_VERIFY2(sentSoFar() > before, qPrintable(QStringLiteral("save %1: %2").arg(save).arg(errorsOf(screen))));
            QTRY_VERIFY(!screen->isSaving());
            testsupport::settle(50);
            QVERIFY2(screen->takesInput(), qPrintable(QStringLiteral("locked after stored save %1").arg(save)));
        }
        root.reset();
        testsupport::settle(50);
    }

    // Every removable row removed and every text cleared (the required ones filled again): the body holds
    // none of what was removed or cleared.
    void clearedSendsNone_data() { editSendsWhatItHolds_data(); }
    void clearedSendsNone()
    {
        FETCH_EDIT_CASE(edit);
        const boost::json::object record = caseRecord(*world_, edit);
        Opened opened = openCase(edit, record);
        QPointer<FormScreen> screen = opened.form;
        QTRY_VERIFY2(screen->isReady(), qPrintable(screen->pending().join(QStringLiteral(", "))));
        const int removed = removeRows(screen);
        clearTexts(screen);
        testsupport::settle(20);
        const auto sent = submitted(screen, [&screen] { refillRequired(screen); });
        QVERIFY2(sent, qPrintable(errorsOf(screen)));
        qInfo("%s: %d rows removed; sent %s", edit.name, removed, json::serialize(*sent).c_str());
        QStringList wrong;
        const boost::json::value expected = json::parse(std::string_view(edit.cleared)).value();
        for (const auto& [key, value] : expected.as_object()) {
            const boost::json::value* got = sent->if_contains(key);
            if (!got || *got != value)
                wrong << QStringLiteral("%1 sent as %2, not %3")
                             .arg(QString::fromStdString(std::string(key)),
                                  got ? QString::fromStdString(json::serialize(*got)) : QStringLiteral("nothing"),
                                  QString::fromStdString(json::serialize(value)));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
        opened.root.reset();
        testsupport::settle(50);
    }

    // Values of a kind the form does not read show as no "null", and a save of the unchanged form sends
    // each back as stored.
    void oddValuesGoBack_data() { editSendsWhatItHolds_data(); }
    void oddValuesGoBack()
    {
        FETCH_EDIT_CASE(edit);
        boost::json::object record = caseRecord(*world_, edit);
        const boost::json::object odd = json::parse(std::string_view(edit.odd)).value().as_object();
        for (const auto& [key, value] : odd)
            record[key] = value;
        Opened opened = openCase(edit, record);
        QPointer<FormScreen> screen = opened.form;
        QTRY_VERIFY2(screen->isReady(), qPrintable(screen->pending().join(QStringLiteral(", "))));
        const QStringList shown = nullsShown(screen);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QStringLiteral("\n"))));
        const auto sent = submitted(screen);
        QVERIFY2(sent, qPrintable(errorsOf(screen)));
        QStringList changed;
        for (const auto& [key, stored] : odd) {
            const boost::json::value* got = sent->if_contains(key);
            if (!got || !keepsOdd(*got, stored))
                changed << sentAs(QString::fromStdString(std::string(key)), got, stored);
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QStringLiteral("\n"))));
        opened.root.reset();
        testsupport::settle(50);
    }

    // Every text the form sends stored in each odd way (the variants), opened and saved untouched: each
    // goes back exactly as stored. A field the walk had to refill to get past a check is left out.
    void untouchedGoesBackAsStored_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("variant");
        for (const forms::EditForm& form : forms::editForms())
            for (const char* variant : {"texts", "object", "list", "number", "numbers as texts"})
                QTest::newRow(qPrintable(form.name + QLatin1Char(' ') + QLatin1String(variant)))
                    << form.name << QString::fromLatin1(variant);
    }
    void untouchedGoesBackAsStored()
    {
        QFETCH(QString, variant);
        FETCH_EDIT_CASE(edit);
        boost::json::object record = caseRecord(*world_, edit);
        QStringList varied;
        for (auto& [key, value] : record) {
            const QString name = QString::fromStdString(std::string(key));
            const forms::SendRule* rule = forms::ruleOf(registeredForm(edit).sent, std::string_view(key));
            if (name == QLatin1String("id") || name == QLatin1String("model") || edit.fixed.contains(name) ||
                (rule && rule->sent == forms::Sent::Own))
                continue;
            if (variant == QLatin1String("numbers as texts")) {
                if (!value.is_number())
                    continue;
                value = json::toJson(json::textOf(value));
            } else {
                if (!value.is_string())
                    continue;
                value = variantOf(variant, name);
            }
            varied << name;
        }
        Opened opened = openCase(edit, record);
        QPointer<FormScreen> screen = opened.form;
        QTRY_VERIFY2(screen->isReady(), qPrintable(screen->pending().join(QStringLiteral(", "))));
        QStringList refilled;
        const auto sent = submitted(screen, [&] { refilled = refillRequired(screen, true); });
        QVERIFY2(sent, qPrintable(errorsOf(screen)));
        QStringList changed;
        for (const QString& key : std::as_const(varied)) {
            const boost::json::value* got = sent->if_contains(key.toStdString());
            const boost::json::value& stored = record.at(edit.shownFrom.value(key, key).toStdString());
            if (!got || *got == stored || sameNumber(*got, stored) || (got->is_string() && refilled.contains(json::textOf(*got))))
                continue;
            changed << sentAs(key, got, stored);
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QStringLiteral("\n"))));
        opened.root.reset();
        testsupport::settle(50);
    }

    // One text field edited at a time, over stored texts with every odd character: the key that carries
    // the edit is the only one that differs from the untouched save.
    void oneEditChangesOneKey_data() { addEditFormRows(0); }
    void oneEditChangesOneKey() { editOneByOne(); }
    void oneEditChangesOneKeyOnTheOtherForms_data() { addEditFormRows(1); }
    void oneEditChangesOneKeyOnTheOtherForms() { editOneByOne(); }

    // Every key an edit form sends has a send rule in its registration.
    void everyKeyHasARule_data() { addEditFormRows(); }
    void everyKeyHasARule()
    {
        FETCH_EDIT_CASE(edit);
        const forms::EditForm& registered = registeredForm(edit);
        Opened opened = openCase(edit, caseRecord(*world_, edit));
        QPointer<FormScreen> screen = opened.form;
        QTRY_VERIFY2(screen->isReady(), qPrintable(screen->pending().join(QStringLiteral(", "))));
        const auto sent = submitted(screen, [&screen] { refillRequired(screen, true); });
        QVERIFY2(sent, qPrintable(errorsOf(screen)));
        QStringList unruled;
        for (const auto& [key, value] : *sent) {
            if (!forms::ruleOf(registered.sent, key))
                unruled << QString::fromStdString(std::string(key));
            if (const auto* rows = value.if_array())
                for (const auto& row : *rows)
                    if (const auto* entry = row.if_object(); entry && forms::ruleOf(registered.sent, key)->sent != forms::Sent::Own)
                        for (const auto& member : *entry)
                            if (!forms::ruleOf(registered.sent, std::string(key) + "." + std::string(member.key())))
                                unruled << QString::fromStdString(std::string(key) + "." + std::string(member.key()));
        }
        QVERIFY2(unruled.isEmpty(),
                 qPrintable(QStringLiteral("%1 sends without a rule: %2").arg(edit.name, unruled.join(QStringLiteral(", ")))));
        opened.root.reset();
        testsupport::settle(50);
    }

    // Every key of every registered edit form stored in each shape its rule names, opened and saved
    // untouched: the request carries the rule's form of it, or the stored value where that form would
    // lose some of it. The dates and times, and the numbers and flags, apart from the other values.
    void untouchedGoesOutByItsRule_data() { addShapeRows(ShapeGroup::Values); }
    void untouchedGoesOutByItsRule() { goesOutByItsRule(); }
    void untouchedDatesGoOutByTheirRule_data() { addShapeRows(ShapeGroup::Dates); }
    void untouchedDatesGoOutByTheirRule() { goesOutByItsRule(); }
    void untouchedNumbersGoOutByTheirRule_data() { addShapeRows(ShapeGroup::Numbers); }
    void untouchedNumbersGoOutByTheirRule() { goesOutByItsRule(); }

    // Every registered edit form saved once with its first text field changed; a form still on the
    // navigator's stack after an accepted save (shown, or covered by what the save opened) is come back
    // to and saved again: with the change left in place, after another field changed, with the value put
    // back, after a field changed while the first save's reply was held, and after a refused first save
    // (then changed, or changed while the refusal was held). The second request holds every key as the
    // first did, but for the key of the field changed in between, which carries what the field shows.
    // Over the case's record and over every stored shape the form's send rules name, with a reply that
    // holds the stored record and one that does not; each form as the user it is for, and counted as come
    // back to only once the server holds its first save. A form that closes after a save is not come back
    // to: that it is gone is asserted before it is skipped.
    // The second saves run over two halves of the forms.
    void secondSaveSendsWhatItShows_data() { addSecondSaveRows(0); }
    void secondSaveSendsWhatItShows() { saveTwice(); }
    void secondSaveSendsWhatItShowsOnTheOtherForms_data() { addSecondSaveRows(1); }
    void secondSaveSendsWhatItShowsOnTheOtherForms() { saveTwice(); }

    // Every form the second saves walked was come back to or seen to close: a walk that finds neither has
    // lost its way.
    void secondSaveCameBack()
    {
        if (savedTwice_.isEmpty())
            QSKIP("run with secondSaveSendsWhatItShows or secondSaveSendsWhatItShowsOnTheOtherForms");
        qInfo("came back to: %s", qPrintable(QStringList(cameBack_.begin(), cameBack_.end()).join(QStringLiteral(", "))));
        qInfo("closed: %s", qPrintable(closing_.values().join(QStringLiteral("; "))));
        QCOMPARE(int(cameBack_.size() + closingForms().size()), int(savedTwice_.size()));
    }

    // Every form the walks open, saved while the reply is held, keys pressed into its first text field
    // meanwhile, then the reply: a form that closes once stored showed no key of them (what it showed is
    // what it sent), one that stays open shows them (its next save sends them).
    void typedWhileSaving_data() { screenwalk::addFormRows(); }
    void typedWhileSaving()
    {
        QFETCH(QString, name);
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        screenwalk::ShownForm opened = screenwalk::showForm(*world_, name, QSize(1280, 900));
        QVERIFY(opened.opened);
        if (!opened.form)
            QSKIP("not a form");
        QVERIFY2(opened.ready, qPrintable(opened.pending));
        const auto releaseWrites = qScopeGuard([this] {
            for (const QString& path : writePaths)
                world_->server().release(path);
        });
        ui::Navigator* navigator = opened.root->navigator();
        QPointer<QWidget> form = opened.form;
        QPointer<FormScreen> writing = qobject_cast<FormScreen*>(form);
        QPointer<FilterEditorBase> filter = qobject_cast<FilterEditorBase*>(form);
        screenwalk::fillForm(form);
        testsupport::settle(50);
        screenwalk::fillForm(form); // what the first choices showed
        const QList<QWidget*> fields = textFields(form);
        if (fields.isEmpty())
            QSKIP("the form has no text field");
        QPointer<QWidget> field = fields.first();
        const auto saving = [&] { return (writing && writing->isSaving()) || (filter && filter->saving()); };

        const auto writes = [this] {
            qsizetype count = 0;
            for (const QString& path : writePaths)
                count += world_->server().requestsTo(path).size();
            return count;
        };
        const qsizetype before = writes();
        for (const QString& path : writePaths)
            world_->server().hold(path);
        if (writing)
            detach(writing->submit());
        else
            detach(filter->save());
        QTRY_VERIFY2(heldReplies(*world_) > 0 || !form, qPrintable(errorsOf(writing)));
        QVERIFY(form && saving());
        const QString shown = screenwalk::shownText(field);
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral("zq"));
        const QString typed = screenwalk::shownText(field);
        for (const QString& path : writePaths)
            world_->server().release(path);
        // Until the form has closed, or its save has ended and it takes input again.
        QTRY_VERIFY(!form || !onStack(navigator, form) || (!saving() && field && !forms::takesNoInput(field)));
        const bool closed = !onStack(navigator, form);
        QVERIFY(writes() > before);
        if (closed) {
            QVERIFY2(typed == shown,
                     qPrintable(QStringLiteral("%1 closed after its save took \"%2\" while it was on its way (\"%3\" sent)")
                                    .arg(name, typed.right(20), shown.right(20))));
            lockedWhileSaving_ << name;
        } else {
            QVERIFY2(field && screenwalk::shownText(field) == typed && typed == shown + QStringLiteral("zq"),
                     qPrintable(QStringLiteral("%1 stays open but did not keep what was typed while it saved").arg(name)));
            openAfterSaving_ << name;
        }
        opened.root.reset();
        testsupport::settle(50);
    }

    // Every form the walks open, left (Back) while its save is on its way: the outcome is told on the
    // screen below, stored or refused; a refusal always, a stored save exactly when the form tells one
    // that stays open until the reply. The forms in two halves, each a part of its own.
    void leftWhileSaving_data() { screenwalk::addFormRows(0); }
    void leftWhileSaving() { leaveWhileSaving(); }
    void leftWhileSavingOnTheOtherForms_data() { screenwalk::addFormRows(1); }
    void leftWhileSavingOnTheOtherForms() { leaveWhileSaving(); }
    void leftWhileSavingTable()
    {
        if (toldTable_.isEmpty())
            QSKIP("run with leftWhileSaving or leftWhileSavingOnTheOtherForms");
        qInfo("told when left while saving:\n  %s", qPrintable(toldTable_.join(QStringLiteral("\n  "))));
    }

    // Left while saving, then signed out before the reply: nothing of it is told, stored or refused.
    void nothingToldAfterSignOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        for (const char* name : {"new vendor", "customer note", "task filter"}) {
            QTest::addRow("%s, stored", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s, refused", name) << QString::fromLatin1(name) << true;
        }
    }
    void nothingToldAfterSignOut()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        const Told told = toldAfterSave(name, refused, Leaving::BackThenSignOut);
        QVERIFY2(told.skipped.isEmpty(), qPrintable(told.skipped));
        QVERIFY2(told.texts.isEmpty(), qPrintable(told.texts.join(QStringLiteral(" + "))));
    }

    void filterNameKeptWhole_data()
    {
        QTest::addColumn<QString>("model");
        for (const char* model : {"Ticket", "Leads", "Task"})
            QTest::newRow(model) << QString::fromLatin1(model);
    }
    void filterNameKeptWhole()
    {
        QFETCH(QString, model);
        const auto open = [&]() -> FilterEditorBase* {
            if (model == QLatin1String("Ticket"))
                return new TicketCreateFilterScreen;
            if (model == QLatin1String("Leads"))
                return new LeadsCreateFilterScreen;
            return new TaskCreateFilterScreen;
        };
        auto root = testsupport::makeRoot(QSize(1000, 900));
        root->setHome(new QWidget);
        QPointer<FilterEditorBase> editor = open();
        root->navigator()->push(editor);
        QLineEdit* name = editor->nameEdit();
        QTest::keyClicks(name, QString(300, u'x'));
        QCOMPARE(name->text().size(), 255);
        name->setText(longText);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral("x"));
        QCOMPARE(name->text(), longText);
        const qsizetype before = world_->server().requestsTo("api/create").size();
        QCoro::waitFor(editor->save());
        const auto sent = world_->server().requestsTo("api/create");
        QCOMPARE(sent.size(), before + 1);
        QCOMPARE(json::textAt(sent.last().json()->as_object(), "name"), longText);
        root.reset();
        testsupport::settle(50);
    }

    void everyForm_data()
    {
        walkedEveryForm_ = true;
        QTest::addColumn<QString>("name");
        for (const route::Route* route : route::all())
            QTest::newRow(route->name.data()) << route->text();
        // The edit forms no route opens.
        for (const QString& name : screenwalk::unroutedEditForms())
            QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("vendor invoice, new") << QStringLiteral("new vendor invoice");
    }
    void everyForm()
    {
        QFETCH(QString, name);
        const route::Route* route = screenwalk::routeNamed(name);
        const auto open = [&]() -> QWidget* {
            if (route)
                return routes::create(*route, screenwalk::argumentsFor(*world_, name, QStringLiteral("Walk")));
            if (name == QLatin1String("new vendor invoice"))
                return new VendorInvoiceCreateScreen(QStringLiteral("1"), []() -> QCoro::Task<> { co_return; });
            if (const EditCase* edit = caseNamed(name))
                return registeredForm(*edit).open(caseRecord(*world_, *edit));
            return screenwalk::openEditForm(*world_, name);
        };
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        const auto releaseWrites = qScopeGuard([this] {
            for (const QString& path : writePaths)
                world_->server().release(path);
        });
        auto root = testsupport::makeRoot(QSize(1280, 900));
        root->setHome(new QWidget);
        QWidget* screen = open();
        QVERIFY(screen);
        QPointer<FormScreen> form = qobject_cast<FormScreen*>(screen);
        if (!form) {
            delete screen;
            QSKIP("not a form");
        }
        forms_ << name;
        root->navigator()->push(new CubitAppScope(screen));
        screenwalk::settleReads(*world_);
        QTRY_VERIFY2(form->isReady(), qPrintable(form->pending().join(QStringLiteral(", "))));
        screenwalk::fillForm(form);
        testsupport::settle(50);
        screenwalk::fillForm(form); // what the first choices showed

        for (const QString& path : writePaths)
            world_->server().hold(path);
        detach(form->submit());
        QTRY_VERIFY2(heldReplies(*world_) > 0 || !form, qPrintable(errorsOf(form)));
        QVERIFY(form); // still open while its reply waits
        // The form goes (its route, and a dialog it shows over itself).
        root->navigator()->removeRouteOf(form);
        QTRY_VERIFY(!form);

        // The reply of the closed form's save, and whatever the save does after it.
        for (const QString& path : writePaths)
            world_->server().release(path);
        screenwalk::settleReads(*world_);
        root.reset();
        testsupport::settle(50);
    }
};

QUENRIDGE_TEST_MAIN(TestFormWalks)
#include "tst_form_walks.moc"
