#pragma once
// Opening every registered screen by name over the devserver's seed: the modules registered, the
// arguments a screen is opened with (the first seeded record of the model it shows), the portal
// screens (opened with the seeded customer signed in) and the wait for a screen's reads.
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/modules.h"
#include "modules/settings/account_routes.h"
#include "shared/list/card_grid_view.h"
#include "widgets/drawer/drawer_routes.h"
#include "ui/navigator.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractItemView>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

namespace screenwalk {

inline void registerModules()
{
    drawers::registerRoutes();
    account::registerRoutes();
    modules::registerAll();
}

// Screens of the customer portal, opened with the seeded customer signed in.
inline bool portalScreen(const QString& name)
{
    return name.startsWith(QLatin1String("CustomerTicket")) || name == QLatin1String("CustomerInvoiceViewScreen");
}

// The user a screen is walked as: the seeded customer for a portal screen, signed in for as long as this
// lives and then back to the administrator; the administrator, as signed in already, for any other.
class SignedInFor {
public:
    SignedInFor(testsupport::World& world, const QString& name)
        : world_(world)
        , portal_(portalScreen(name))
        , ready_(!portal_ || world.signIn(QStringLiteral("customer")))
    {
    }
    ~SignedInFor()
    {
        if (portal_)
            world_.signIn(QStringLiteral("admin"));
    }
    SignedInFor(const SignedInFor&) = delete;
    SignedInFor& operator=(const SignedInFor&) = delete;

    bool ready() const { return ready_; }

private:
    testsupport::World& world_;
    bool portal_;
    bool ready_;
};

inline const route::Route* routeNamed(const QString& name)
{
    for (const route::Route* candidate : route::all())
        if (candidate->text() == name)
            return candidate;
    return nullptr;
}

inline boost::json::object firstRecord(testsupport::World& world, const QString& model)
{
    auto& records = world.server().store().records(model);
    for (auto& record : records)
        if (record.is_object())
            return record.get_object();
    return {};
}

// The arguments a screen is opened with; `text` stands in for free texts the caller passes.
inline boost::json::value argumentsFor(testsupport::World& world, const QString& name, const QString& text)
{
    using boost::json::object;
    static const QHash<QString, QString> modelOf = {
        {"CustomerDetailsScreen", "Customer"}, {"CustomerEditScreen", "Customer"},     {"TicketDetailsScreen", "Ticket"},
        {"TicketEditScreen", "Ticket"},        {"CustomerTicketEditScreen", "Ticket"}, {"LeadsDetailsScreen", "Leads"},
        {"LeadsEditScreen", "Leads"},          {"TaskDetailsScreen", "Task"},          {"EditTaskScreen", "Task"},
    };
    if (modelOf.contains(name))
        return firstRecord(world, modelOf.value(name));
    if (name == QLatin1String("ChatScreen")) {
        const object group = firstRecord(world, QStringLiteral("Chatgroup"));
        return object{{"room", json::textAt(group, "id").toStdString()},
                      {"name", json::textAt(group, "client_name").toStdString()},
                      {"userName", json::textAt(world.user(), "name").toStdString()},
                      {"sessionToken", world.token().toStdString()},
                      {"description", text.toStdString()}};
    }
    if (name == QLatin1String("FaxCreateScreen") || name == QLatin1String("SmschatCreateScreen"))
        return object{{"number", "+14165550100"}, {"source", ""}};
    if (name == QLatin1String("TaskProjectDetailsScreen"))
        return object{
            {"record", firstRecord(world, QStringLiteral("Task"))}, {"subtasks", boost::json::array()}, {"owners", text.toStdString()}};
    if (name.startsWith(QLatin1String("CustomerService"))) {
        const object line = firstRecord(world, QStringLiteral("CustomerService"));
        return object{{"customerId", json::textAt(line, "customer_id").toStdString()}, {"serviceLine", line}};
    }
    if (name == QLatin1String("ImageDetailScreen"))
        return object{{"imageSrc", "storage/x.png"}};
    return {};
}

// Lets a screen's reads come in: until the server saw no new request for a while.
inline void settleReads(testsupport::World& world)
{
    qsizetype seen = -1;
    for (int round = 0; round < 20 && seen != world.server().requests().size(); ++round) {
        seen = world.server().requests().size();
        QTest::qWait(150);
    }
    testsupport::settle(50);
}

// Taps on the records in view under `top`, at most `perList` of each list: the cards of its card grids
// and the rows of its tables, each a tap on the record's middle.
inline QList<std::function<void()>> recordTaps(QWidget* top, int perList)
{
    QList<std::function<void()>> taps;
    const auto tap = [&taps](QWidget* target, QPoint at) {
        taps << [target = QPointer(target), at] {
            if (target)
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
        };
    };
    for (CardGridView* grid : top->findChildren<CardGridView*>()) {
        if (!grid->isVisible() || !grid->model())
            continue;
        for (int row = 0, taken = 0; row < grid->model()->rowCount() && taken < perList; ++row)
            if (QWidget* card = grid->cardAt(row); card && card->isVisible()) {
                tap(card, card->rect().center());
                ++taken;
            }
    }
    for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model())
            continue;
        for (int row = 0; row < std::min(view->model()->rowCount(), perList); ++row) {
            const QRect cell = view->visualRect(view->model()->index(row, 0));
            if (cell.isValid() && view->viewport()->rect().contains(cell.center()))
                tap(view->viewport(), cell.center());
        }
    }
    return taps;
}

// What `look` finds on the screen shown under `navigator`, then on the details behind its first `records`
// records, each opened with a tap and closed again (`look` hears which, as "<name>_record<n>").
inline QStringList lookAtScreenAndRecords(ui::Navigator* navigator, const QString& name, int records,
                                          const std::function<QStringList(const QString& shot)>& look)
{
    QStringList found = look(name);
    for (int record = 0; record < records; ++record) {
        const auto taps = recordTaps(navigator->topScreen(), records);
        if (record >= taps.size())
            break;
        taps.at(record)();
        if (!QTest::qWaitFor([navigator] { return navigator->depth() > 1 || navigator->popupCount() > 0; }, 1000))
            continue;
        found += look(QStringLiteral("%1_record%2").arg(name).arg(record));
        while ((navigator->popupCount() > 0 || navigator->depth() > 1) && navigator->pop()) { }
        testsupport::settle(50);
    }
    return found;
}

// The id of the signed-in portal user's customer record (the one with the user's e-mail), which the
// home shell keeps in the preference "customer_id"; empty when there is none.
inline QString portalCustomerId(testsupport::World& world)
{
    const QString email = json::textAt(world.user(), "email");
    for (const auto& record : world.server().store().records(QStringLiteral("Customer")))
        if (const auto* row = record.if_object(); row && !email.isEmpty() && json::textAt(*row, "email") == email)
            return json::textAt(*row, "id");
    return {};
}

} // namespace screenwalk

// ---- Forms: opening a registered screen, telling a form, filling what it requires.
#include "shared/forms/edit_forms.h"
#include "shared/forms/form_screen.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/filters/filter_editor_base.h"
#include "widgets/formFields/custom_text_form_field.h"

#include "modules/customer/customer_note_create_screen.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"
#include "modules/leads/leads_create_filter_screen.h"
#include "modules/leads/quote_form.h"
#include "modules/service_contact/service_contact_screens.h"
#include "modules/services/service_form_screen.h"
#include "modules/task/task_create_filter_screen.h"
#include "modules/vendor/vendor_forms.h"
#include "modules/vendor/vendor_invoice_forms.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace screenwalk {

// The forms a list or a details screen opens itself, by no route: each opened over the first seeded
// record of its model. The edit forms come from their registry (editFormsByName).
struct UnroutedForm {
    const char* name;
    std::function<QWidget*(testsupport::World&)> open;
};

inline const QList<UnroutedForm>& unroutedForms()
{
    using testsupport::World;
    static const auto nothing = []() -> QCoro::Task<> { co_return; };
    static const QList<UnroutedForm> forms = {
        {"new quote", [](World&) { return new QuoteCreateScreen; }},
        {"new quote for a new lead",
         [](World&) {
             auto* form = new QuoteCreateScreen;
             if (auto* party = form->findChild<QComboBox*>(QStringLiteral("Select Leads or Add"))) {
                 party->setCurrentIndex(party->findData(QStringLiteral("New Leads")));
                 emit party->activated(party->currentIndex());
             }
             return form;
         }},
        {"new vendor", [](World&) { return new VendorCreateScreen; }},
        {"new vendor invoice", [](World&) { return new VendorInvoiceCreateScreen(QStringLiteral("1"), nothing); }},
        {"new service", [](World&) { return new ServiceCreateScreen(nothing); }},
        {"new service contact", [](World&) { return new ServiceContactCreateScreen; }},
        {"new employee", [](World&) { return new EmployeeFormScreen(QStringLiteral("New Employee"), std::nullopt); }},
        {"new team", [](World&) { return new TeamFormScreen(QStringLiteral("New Team"), std::nullopt); }},
        {"customer note",
         [](World& world) {
             RecordMap customer = firstRecord(world, QStringLiteral("Customer"));
             return new CustomerNotesCreateScreen(std::move(customer), nothing);
         }},
        {"employee note", [](World& world) { return new CreateNoteCreateScreen(firstRecord(world, QStringLiteral("Employee")), nothing); }},
        {"task filter", [](World&) { return new TaskCreateFilterScreen; }},
        {"leads filter", [](World&) { return new LeadsCreateFilterScreen; }},
        {"sms filter", [](World&) { return new SmsChatCreateFilterScreen; }},
    };
    return forms;
}

// The registered edit forms that no route opens, by name.
inline QStringList unroutedEditForms()
{
    QStringList names;
    for (const forms::EditForm& form : forms::editForms())
        if (!routeNamed(form.name))
            names << form.name;
    return names;
}

// The registered edit form of that name over the first seeded record of its model; none for another name.
inline FormScreen* openEditForm(testsupport::World& world, const QString& name)
{
    for (const forms::EditForm& form : forms::editForms())
        if (form.name == name)
            return form.open(firstRecord(world, form.model));
    return nullptr;
}

// A new screen for a registered name or for one of the unrouted forms.
inline QWidget* openScreenOrForm(testsupport::World& world, const QString& name)
{
    if (routeNamed(name))
        return routes::create(*routeNamed(name), argumentsFor(world, name, QStringLiteral("Walk")));
    for (const UnroutedForm& form : unroutedForms())
        if (name == QLatin1String(form.name))
            return form.open(world);
    return openEditForm(world, name);
}

// Whether a screen is a form that writes: a FormScreen, or a saved-filter editor.
inline bool isForm(QWidget* screen)
{
    return qobject_cast<FormScreen*>(screen) || qobject_cast<FilterEditorBase*>(screen);
}

// A text field a user types in: a line edit (not the entry of a drop-down or a spin box) or a multi-line
// field, shown, enabled and editable.
inline bool isTypedField(QWidget* widget, QWidget* form)
{
    if (!widget->isVisibleTo(form) || !widget->isEnabled())
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return !line->isReadOnly() && !qobject_cast<QComboBox*>(line->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(line->parentWidget());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(widget))
        return !rich->isReadOnly();
    return false;
}

// What a text field shows.
inline QString shownText(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->toPlainText();
    return static_cast<QTextEdit*>(field)->toPlainText();
}

// A value the check of a field named so takes; "Walk" for a free text.
inline QString validValueFor(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("mail")))
        return QStringLiteral("walk@example.com");
    if (lower.contains(QLatin1String("phone")) || lower.contains(QLatin1String("fax")))
        return QStringLiteral("+14165550100");
    if (lower.contains(QLatin1String("website")))
        return QStringLiteral("https://example.com");
    for (const char* number : {"tax", "total", "shipping", "amount", "quantity", "price", "cost", "postal"})
        if (lower.contains(QLatin1String(number)))
            return QStringLiteral("1");
    return QStringLiteral("Walk");
}

// The name a text field's check reads it by: its spoken name, object name and placeholder.
inline QString fieldName(const QWidget* field)
{
    QString name = field->accessibleName() + QLatin1Char(' ') + field->objectName();
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        name += QLatin1Char(' ') + line->placeholderText();
    return name;
}

// Fills what is empty, as a user who gets past the form's checks: texts by their names, drop-downs with
// their first choice.
inline void fillForm(QWidget* form)
{
    for (auto* field : form->findChildren<CustomTextFormField*>())
        if (field->text().isEmpty() && field->controller()->isEnabled() && !field->controller()->isReadOnly())
            field->setText(validValueFor(field->controller()->accessibleName()));
    for (auto* edit : form->findChildren<QLineEdit*>())
        if (edit->text().isEmpty() && edit->isEnabled() && !edit->isReadOnly() && edit->isVisibleTo(form) &&
            !qobject_cast<QComboBox*>(edit->parentWidget()))
            edit->setText(validValueFor(fieldName(edit)));
    for (auto* edit : form->findChildren<QPlainTextEdit*>())
        if (edit->toPlainText().isEmpty() && !edit->isReadOnly())
            edit->setPlainText(QStringLiteral("Walk"));
    for (auto* edit : form->findChildren<QTextEdit*>())
        if (edit->toPlainText().isEmpty() && !edit->isReadOnly())
            edit->setPlainText(QStringLiteral("Walk"));
    for (auto* box : form->findChildren<QComboBox*>())
        if (box->currentIndex() < 0 && box->count() > 0 && box->isEnabled()) {
            box->setCurrentIndex(0);
            emit box->activated(0);
        }
}

// A form of the walks shown in a new root of `size`, pushed over an empty home, its reads settled and
// waited for until it is ready to save. `opened` false: nothing opens by that name; `form` none: the
// screen is no form (it is gone again); `pending`: what a form that never got ready still waits for.
struct ShownForm {
    bool opened = false;
    std::unique_ptr<ui::Root> root;
    QPointer<QWidget> form;
    bool ready = false;
    QString pending;
};
inline ShownForm showForm(testsupport::World& world, const QString& name, QSize size)
{
    ShownForm shown;
    QWidget* screen = openScreenOrForm(world, name);
    shown.opened = screen;
    if (!screen || !isForm(screen)) {
        delete screen;
        return shown;
    }
    shown.root = testsupport::makeRoot(size);
    shown.root->setHome(new QWidget);
    shown.form = screen;
    shown.root->navigator()->push(new CubitAppScope(screen));
    shown.root->activateWindow();
    settleReads(world);
    auto* writing = qobject_cast<FormScreen*>(screen);
    shown.ready = !writing || QTest::qWaitFor([writing] { return writing->isReady(); }, testsupport::room);
    if (!shown.ready)
        shown.pending = writing->pending().join(QStringLiteral(", "));
    return shown;
}

// A data row named "name" for every registered screen and every form opened without a route; or for those
// of one half of them (0 or 1), for a walk that runs in two parts.
inline void addFormRows(int half = -1)
{
    QTest::addColumn<QString>("name");
    QList<std::pair<QByteArray, QString>> rows;
    for (const route::Route* route : route::all())
        rows.append({QByteArray(route->name.data()), route->text()});
    for (const UnroutedForm& form : unroutedForms())
        rows.append({QByteArray(form.name), QString::fromLatin1(form.name)});
    for (const QString& name : unroutedEditForms())
        rows.append({name.toUtf8(), name});
    const qsizetype middle = rows.size() / 2;
    for (qsizetype at = 0; at < rows.size(); ++at)
        if (half < 0 || (at < middle) == (half == 0))
            QTest::newRow(rows[at].first.constData()) << rows[at].second;
}

} // namespace screenwalk
