// The five data tabs of the customer details screen: their reads, their pages and their actions.
#include "modules/customer/customer_details_screen.h"

#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "Api/api_request.h"
#include "modules/customer/customer_detail_parts.h"
#include "modules/customer/customer_note_create_screen.h"
#include "modules/customer/customer_service_screens.h"
#include "modules/overview_widget/invoice_card_overview.h"
#include "shared/components/components.h"
#include "shared/components/tap_card.h"
#include "shared/forms/form_screen.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/notes/notes_list.h"
#include "shared/screen_parts/pdf_download.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/drawer/cubit_app_scope.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using customers::datePart;
using customers::heading;
using customers::textOf;

namespace {

// Makes the wrapping label behind the captions, values and notices of these tabs. The plain text
// format keeps Qt from detecting markup in a record's value, so a subject such as "<b>x</b>" is
// shown literally.
QLabel* text(const QString& value, int size = 14, int weight = 400, const QString& name = {})
{
    auto* label = ui::plainLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(styles::dmSansFont(size, weight));
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A caption over a value, "N/A" when the value is absent.
QWidget* captioned(const QString& caption, const QString& value)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* top = text(caption, 12, 500);
    ui::setRole(top, "customer-tabs-caption");
    column->addWidget(top);
    // The value label takes its caption as object name ("Subject", "Total"), so cards of one list
    // hold labels of the same name; search inside one card to tell them apart.
    column->addWidget(text(value, 14, 700, caption));
    return box;
}

// The object name goes on the border box, not on the child inside it.
QWidget* bordered(QWidget* child, const QString& name)
{
    auto* box = new CustomContainerBorder(
        {.borderColor = ColorManager::material::grey300, .crossAxisAlignment = Qt::Alignment(), .alignment = Qt::AlignTop, .child = child});
    box->setObjectName(name);
    return box;
}

// Styles a frame that already exists, so the tappable service cards share the role and look of the
// plain frames made by card().
QFrame* styleCard(QFrame* frame, const QString& name)
{
    frame->setObjectName(name);
    ui::setRole(frame, "customer-tabs-card");
    return frame;
}

QFrame* card(const QString& name)
{
    return styleCard(new QFrame, name);
}

// Gives the widget a QVBoxLayout without margins. A parent passed in must not have a layout yet,
// since Qt refuses a second one. buildNotes casts the layout back to QVBoxLayout, so the type must
// stay.
QWidget* column(QWidget* parent = nullptr)
{
    auto* w = parent ? parent : new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return w;
}

// The range 0 to 0 puts the progress bar in its indeterminate, moving state. The width is twice
// the size: the default 50 gives a bar of 100 by 8 pixels.
QWidget* busy(int size = 50)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("busy"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(size * 2, 8);
    return bar;
}

// The stretch at the end takes the spare height, which keeps short content at the top of the tab.
// Content that should fill the tab itself cannot use this; see the notes list in buildNotes.
QWidget* pageOf(QWidget* content)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(content);
    layout->addStretch(1);
    return page;
}

QLabel* centred(const QString& value, const QString& name)
{
    auto* label = text(value, 15, 600, name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// ---- Reads

QString CustomerDetailsScreen::childKey(int tab) const
{
    // A customer without "id" is keyed with the text "null". readChild falls back to the same text
    // in its query, and the two must stay alike so that the key and the body name the same rows.
    const QString id = customer_.contains("id") ? json::textOf(customer_.at("id")) : QStringLiteral("null");
    switch (tab) {
    case NotesTab:
        return ChildDataKey(QStringLiteral("CustomerNote"), QStringLiteral("customer_id"), id, notesPage);
    case ServicesTab:
        return ChildDataKey(QStringLiteral("CustomerService"), QStringLiteral("customer_id"), id, servicesPage);
    case InvoicesTab:
        return ChildDataKey(QStringLiteral("CustomerInvoice"), QStringLiteral("customer_id"), id, invoicesPage);
    // Tickets hang on the customer's user account, not on the customer record, hence "creator_id"
    // and "user_id" in place of "customer_id" and "id".
    case TicketsTab: {
        const auto* user = customer_.if_contains("user_id");
        return ChildDataKey(QStringLiteral("Ticket"), QStringLiteral("creator_id"), user ? json::textOf(*user) : QStringLiteral("null"),
                            ticketsPage);
    }
    // The Details and Accounting tabs have no child list, so their key is empty.
    default:
        return {};
    }
}

// The four public fetches hand back readChild's task unchanged; awaiting one waits until the list
// is stored and its tab rebuilt, or the answer was dropped.
QCoro::Task<> CustomerDetailsScreen::fetchNotes()
{
    return readChild(Child::Notes);
}
QCoro::Task<> CustomerDetailsScreen::fetchServices()
{
    return readChild(Child::Services);
}
QCoro::Task<> CustomerDetailsScreen::fetchInvoices()
{
    return readChild(Child::Invoices);
}
QCoro::Task<> CustomerDetailsScreen::fetchData()
{
    return readChild(Child::Tickets);
}

// The shared path of the four child lists: it picks tab, model and page, numbers the read, waits
// for the answer, stores rows and error flag in the members, and only then rebuilds the tab,
// because the page builders read those members.
QCoro::Task<> CustomerDetailsScreen::readChild(Child which)
{
    // The screen can be closed while the read is waiting. After the co_await no member may be
    // touched until this pointer was checked.
    QPointer<CustomerDetailsScreen> self(this);
    // Child and Tab number the lists differently (Services is 1 in Child but 4 in Tab), so the
    // value has to be mapped and cannot be cast.
    const int tab = which == Child::Notes ? NotesTab
        : which == Child::Services        ? ServicesTab
        : which == Child::Invoices        ? InvoicesTab
                                          : TicketsTab;
    const QString model = which == Child::Notes ? QStringLiteral("CustomerNote")
        : which == Child::Services              ? QStringLiteral("CustomerService")
        : which == Child::Invoices              ? QStringLiteral("CustomerInvoice")
                                                : QStringLiteral("Ticket");
    const int page = which == Child::Notes ? notesPage
        : which == Child::Services         ? servicesPage
        : which == Child::Invoices         ? invoicesPage
                                           : ticketsPage;
    // Numbers this read before it waits. If two reads of one list overlap as 1 and 2, the counter
    // stands at 2, so the answer to 1 is dropped even when it arrives last. Each list counts for
    // itself, so reading notes does not void a read of services.
    const quint64 reading = ++childReads_[int(which)];
    ApiResult result;
    const auto* user = customer_.if_contains("user_id");
    // A missing "user_id" and a JSON null are treated alike. The status is set to ok without a
    // request, and the code below still runs, so the tab ends on "No Ticket" and not on the error
    // notice.
    if (which == Child::Tickets && (!user || user->is_null())) {
        // No user account: no creator to select by, and a key without one could list every ticket.
        result.statusCode = ApiResult::ok;
    } else {
        // The body names the same rows as the key: the customer's user's tickets, or the customer's own.
        const ListQuery query = which == Child::Tickets
            ? ListQuery::child(model, page, QStringLiteral("creator_id"), json::textOf(*user))
            : ListQuery::child(model, page, QStringLiteral("customer_id"),
                               customer_.contains("id") ? json::textOf(customer_.at("id")) : QStringLiteral("null"));
        // Key and query are both built before the first suspension, so they agree on the page even
        // if the page member changes while the request is out.
        auto read = CrudApi::getData(childKey(tab), query.toMap(), token, session::Work::now());
        result = co_await read;
    }
    // The pointer is tested first because childReads_ is itself a member of the screen that may be
    // gone.
    if (!self || reading != childReads_[int(which)])
        co_return; // a later read of this list (a refresh, the reload after a new note) decides
    // The failure is kept as a flag beside the rows, because an empty list alone cannot tell a
    // failed read from a customer who has none.
    const bool failed = result.statusCode != ApiResult::ok;
    switch (which) {
    case Child::Notes:
        notes = std::move(result.data);
        notesError = failed;
        // Cleared on success and failure alike, or the tab would stay on its busy bar. A reload
        // does not set it again, so the old notes remain on view until the new answer arrives.
        isNotesLoading = false;
        break;
    case Child::Services:
        services = std::move(result.data);
        servicesError = failed;
        break;
    case Child::Invoices:
        invoices = std::move(result.data);
        invoicesError = failed;
        break;
    case Child::Tickets:
        tickets = std::move(result.data);
        ticketsError = failed;
        break;
    }
    if (failed)
        qCDebug(lcCustomers).noquote() << QStringLiteral("Fetch-Error: ") + childKey(tab) + QStringLiteral(" answered ") +
                QString::number(result.statusCode);
    rebuild(tab);
    // This also runs after a successful read, so that a notice left in the Accounting tab by an
    // earlier failed one goes away.
    if (which == Child::Invoices)
        rebuild(AccountingTab); // the summary shows the invoice list's failure
    updateBadges();
    // Comes last, when rows, flag and pages agree. A dropped answer returned earlier and emits
    // nothing.
    emit changed();
}

// Fills serviceNames, from which the service cards take their titles. Names and service lines are
// read separately and may arrive in either order; each rebuilds the Services tab, so the titles
// appear whichever comes last.
QCoro::Task<> CustomerDetailsScreen::fetchServiceNames()
{
    QPointer<CustomerDetailsScreen> self(this);
    auto read = customers::fetchServiceChoices(token);
    const std::optional<boost::json::array> choices = co_await read;
    // Without choices the names held so far stay as they are, and nothing is rebuilt or signalled.
    if (!self || !choices)
        co_return;
    serviceNames.clear();
    for (const auto& entry : *choices) {
        // Each choice has to be an object with "fullname" and a text "id"; the accesses below make
        // no allowance for another shape.
        const auto& choice = entry.get_object();
        boost::json::object named;
        named["name"] = choice.at("fullname");
        // The key is text, so buildServices turns a line's "service_id" into text before it looks
        // the name up.
        serviceNames[choice.at("id").as_string()] = std::move(named);
    }
    rebuild(ServicesTab);
    emit changed();
}

// Posts the customer's id as a form and keeps the "data" object of the reply as invoiceSummary,
// which the Accounting tab draws. Unlike readChild it does not number its requests, so each answer
// that finds the screen alive is applied.
QCoro::Task<> CustomerDetailsScreen::_fetchInvoiceTotalDue()
{
    QPointer<CustomerDetailsScreen> self(this);
    // The token is read from storage at the time of the call, while the child lists use the token
    // member fixed when the screen was made.
    const QString freshToken = api::storedToken();
    isSummaryLoading = true;
    net::HttpRequest request("POST", QUrl(baseUrl + QStringLiteral("getTotalDueInvoices")));
    QList<QPair<QString, QString>> form;
    form.append(
        qMakePair(QStringLiteral("customer_id"), customer_.contains("id") ? json::textOf(customer_.at("id")) : QStringLiteral("null")));
    request.bearer(freshToken).header("Accept", "application/json").formBody(form).withTimeout(std::chrono::seconds(60));
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!self)
        co_return;
    isSummaryLoading = false;
    // Failure is assumed first and withdrawn in one place below, where "data" proves to be an
    // object. A bad status, an unreadable body or a "data" of another type therefore all end in
    // the error notice.
    summaryError = true;
    // A response without any status matches neither branch: nothing is logged here and
    // summaryError stays true.
    if (response.hasStatus() && response.status != 200) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("Failed to load quotes cost");
    } else if (response.hasStatus()) {
        const auto reply = response.json();
        // Each step passes a null pointer on to the next, so a body that is not JSON, or not an
        // object, simply ends with no data.
        const auto* object = reply ? reply->if_object() : nullptr;
        const auto* data = object ? object->if_contains("data") : nullptr;
        if (data && data->is_object()) {
            invoiceSummary = data->get_object();
            summaryError = false;
        }
    }
    rebuild(AccountingTab);
    emit changed();
}

// Passes the download task to invoicefiles::view with three callbacks: one words a refusal by the
// server, one words other failures, and one shows the resulting sentence on this screen. The
// returned task is view's own.
QCoro::Task<> CustomerDetailsScreen::_viewInvoice(QString invoiceId)
{
    return invoicefiles::view(this, invoicefiles::download(std::move(invoiceId), token),
                              {.refused =
                                   [](const invoicefiles::Download& file) {
                                       return QStringLiteral("Failed to get file from server: ") +
                                           WriteOutcome::refusalSentence(file.status, file.body);
                                   },
                               .failed = customers::invoiceFailure,
                               .show = [this](const QString& text) { _showError(text); }});
}

// ---- Actions

void CustomerDetailsScreen::openNoteForm()
{
    // The form keeps this callback and may run it after the screen has closed; the guarded pointer
    // then turns the reload into a no-op.
    QPointer<CustomerDetailsScreen> self(this);
    auto* form = new CustomerNotesCreateScreen(customer_, [self]() -> QCoro::Task<> {
        if (self) {
            auto reload = self->fetchNotes();
            co_await reload;
        }
    });
    // Nothing waits for the form to close, because the reload comes through the callback above and
    // not through the navigation's result.
    detach(components::navigateTo(this, new CubitAppScope(form)));
}

// Without a line this opens the form for a new service, which reloads the tab through its
// callback. With a line it opens the edit screen from the route registry, and the reload depends
// on what that screen closes with.
void CustomerDetailsScreen::openServiceForm(const boost::json::object* line)
{
    boost::json::object arguments{{"customerId", customer_.contains("id") ? json::stdTextOf(customer_.at("id")) : "null"}};
    QPointer<CustomerDetailsScreen> self(this);
    if (!line) {
        // The new line's form reloads the tab itself once the cached lines were refreshed, left or not.
        auto* form = new CustomerServiceCreateScreen(json::textOf(arguments.at("customerId")), [self]() -> QCoro::Task<> {
            if (self) {
                auto reload = self->fetchServices();
                co_await reload;
            }
        });
        detach(components::navigateTo(this, new CubitAppScope(form)));
        return;
    }
    // Copies the line into the arguments, so the caller's pointer need not outlive this call.
    arguments["serviceLine"] = *line;
    QWidget* screen = routes::create(route::CustomerServiceEditScreen, arguments);
    // The pointer and the screen are parameters, not captures: the lambda object dies at the end
    // of this statement while its coroutine is still waiting, and only parameters are copied into
    // the coroutine's frame. A capture read after the co_await would be dangling.
    detach([](QPointer<CustomerDetailsScreen> self, QWidget* screen) -> QCoro::Task<> {
        auto shown = components::navigateTo(self, new CubitAppScope(screen));
        // The screen is tested again after this wait, since it may have closed meanwhile. An edit
        // left without a stored record causes no reload.
        const QVariant closedWith = co_await shown;
        // The edit closes with the line once it stored it: the tab then shows the cached list anew.
        if (self && forms::storedRecord(closedWith)) {
            auto reload = self->fetchServices();
            co_await reload;
        }
    }(self, screen));
}

// Lays out the title on the left and, on the right, the refresh button followed by the end widget.
// An empty function leaves the button out and a null end is skipped, so callers switch either part
// off by what they pass.
QWidget* CustomerDetailsScreen::refreshRow(QWidget* title, QWidget* end, std::function<void()> refresh)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(title);
    line->addStretch(1);
    if (refresh) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("refresh"));
        button->setIcon(ui::materialIcon(ui::MaterialIcon::Refresh, ColorManager::mainColor));
        button->setToolTip(QStringLiteral("Refresh"));
        // The button shows just an icon, so the accessible name is what a screen reader has to
        // announce.
        button->setAccessibleName(QStringLiteral("Refresh"));
        button->setAutoRaise(true);
        // With the screen as context object, Qt drops the connection when the screen is destroyed.
        connect(button, &QToolButton::clicked, this, std::move(refresh));
        line->addWidget(button);
    }
    if (end)
        line->addWidget(end);
    return row;
}

// ---- Pages

QWidget* CustomerDetailsScreen::buildNotes()
{
    auto* content = column();
    auto* layout = content->layout();
    auto* add = components::defaultButton([this] { openNoteForm(); }, QStringLiteral("Add Note"),
                                          {.weight = 140, .height = 40, .isUpperCase = false, .fontSize = 15});
    add->setObjectName(QStringLiteral("addNote"));
    // The empty function means no refresh button here; the form behind "Add Note" reloads the list
    // through its callback.
    layout->addWidget(refreshRow(heading(QStringLiteral("Notes"), 22), add, {}));
    // Loading is tested before the error flag, which says nothing until the first answer is in.
    if (isNotesLoading) {
        layout->addWidget(busy());
    } else if (notesError) {
        layout->addWidget(components::rateLimitDialogForCustomerDetails());
    } else {
        // The list fills the tab and scrolls itself: only the notes in view are laid out.
        auto* list = new notes::NotesView("notes", [](const boost::json::object& note) { return datePart(textOf(note, "created_at")); });
        list->notesModel()->setAbsentText(QString());
        list->setNotes(notes);
        // The cast is needed because QLayout::addWidget takes no stretch factor. It holds because
        // column() installs a QVBoxLayout.
        static_cast<QVBoxLayout*>(layout)->addWidget(list, 1);
        // Built by hand with the same margins as pageOf, whose closing stretch would compete with
        // the list for the height of the tab.
        auto* page = new QWidget;
        auto* outer = new QVBoxLayout(page);
        outer->setContentsMargins(16, 12, 16, 16);
        outer->addWidget(content, 1);
        return page;
    }
    return pageOf(content);
}

QWidget* CustomerDetailsScreen::buildAccounting()
{
    // This page rests on two reads, the summary and the invoice list, and a failure of either one
    // hides the amounts. The busy bar follows the summary alone; an invoice read still under way
    // does not hold the page back.
    auto* content = column();
    auto* layout = content->layout();
    if (isSummaryLoading) {
        layout->addWidget(busy());
        layout->setAlignment(Qt::AlignCenter);
        return pageOf(content);
    }
    layout->addWidget(heading(QStringLiteral("Account Details"), 20));
    // A summary that could not be read shows no amount: "$0" would say nothing is due.
    if (invoicesError || summaryError)
        layout->addWidget(components::rateLimitDialogForCustomerDetails());
    else
        layout->addWidget(bordered(new InvoiceCardOverview(invoiceSummary), QStringLiteral("summaryBox")));
    return pageOf(content);
}

QWidget* CustomerDetailsScreen::buildTickets()
{
    auto* content = column();
    auto* layout = content->layout();
    // True for a good read with entries. It decides whether the heading gets a refresh button; an
    // empty or failed list shows none.
    const bool rows = !tickets.empty() && !ticketsError;
    // The lambda is wrapped in std::function explicitly because a lambda and nullptr have no
    // common type for the conditional. The null branch becomes an empty function, which refreshRow
    // takes as "no button".
    layout->addWidget(refreshRow(heading(QStringLiteral("Customer’s Tickets"), 20), nullptr,
                                 rows ? std::function<void()>([this] { detach(fetchData()); }) : nullptr));
    auto* box = column();
    // A failed read is not an empty list: the notice comes before "No Ticket".
    if (ticketsError) {
        box->layout()->addWidget(components::rateLimitDialogForCustomerDetails());
    } else if (tickets.empty()) {
        box->layout()->addWidget(centred(QStringLiteral("No Ticket"), QStringLiteral("noTicket")));
    } else {
        for (const auto& entry : tickets) {
            // Entries that are not JSON objects are skipped, so one odd row does not stop the
            // others from being drawn.
            const auto* ticket = entry.if_object();
            if (!ticket)
                continue;
            auto* frame = card(QStringLiteral("ticketCard"));
            auto* inner = new QVBoxLayout(frame);
            inner->addWidget(captioned(QStringLiteral("Subject"), textOf(*ticket, "subject")));
            inner->addWidget(components::myDivider());
            auto* line = new QHBoxLayout;
            line->addWidget(captioned(QStringLiteral("Status"), textOf(*ticket, "list_status").toUpper()));
            line->addWidget(captioned(QStringLiteral("Type"), textOf(*ticket, "list_ticket_types")));
            line->addWidget(text(datePart(textOf(*ticket, "created_at")), 12, 500, QStringLiteral("ticketDate")), 0, Qt::AlignBottom);
            inner->addLayout(line);
            box->layout()->addWidget(frame);
        }
    }
    layout->addWidget(bordered(box, QStringLiteral("ticketsBox")));
    return pageOf(content);
}

QWidget* CustomerDetailsScreen::buildServices()
{
    auto* content = column();
    auto* layout = content->layout();
    const bool rows = !services.empty() && !servicesError;
    // The add button is there in every state of the list, also when it is empty or could not be
    // read.
    auto* add = components::defaultButton([this] { openServiceForm(nullptr); }, QStringLiteral("Add Service"),
                                          {.weight = 150, .height = 40, .isUpperCase = false, .fontSize = 15});
    add->setObjectName(QStringLiteral("addService"));
    layout->addWidget(refreshRow(heading(QStringLiteral("Customer’s Services"), 20), add,
                                 rows ? std::function<void()>([this] { detach(fetchServices()); }) : nullptr));
    auto* box = column();
    if (servicesError) {
        box->layout()->addWidget(components::rateLimitDialogForCustomerDetails());
    } else if (services.empty()) {
        box->layout()->addWidget(centred(QStringLiteral("No Services"), QStringLiteral("noServices")));
    } else {
        for (std::size_t i = 0; i < services.size(); ++i) {
            const auto* line = services[i].if_object();
            if (!line)
                continue;
            auto* frame = new TapCard;
            styleCard(frame, QStringLiteral("serviceCard"));
            auto* inner = new QVBoxLayout(frame);
            // The title stays empty when the service id is unknown or the names have not arrived
            // yet; fetchServiceNames rebuilds this tab once they have.
            const auto* named = serviceNames.if_contains(textOf(*line, "service_id").toStdString());
            const QString title = named && named->is_object() ? textOf(named->get_object(), "name") : QString();
            auto* top = new QHBoxLayout;
            top->addWidget(captioned(QStringLiteral("Title"), title));
            top->addWidget(captioned(QStringLiteral("Quantity"), textOf(*line, "quantity")));
            // "amount" is shown as its own text behind the "$", without the conversion from cents
            // that invoiceTotal does for invoices. A line with no "amount" shows "$0.00".
            top->addWidget(captioned(QStringLiteral("Price Per Item"),
                                     QStringLiteral("$") + (line->contains("amount") ? textOf(*line, "amount") : QStringLiteral("0.00"))));
            inner->addLayout(top);
            inner->addWidget(components::myDivider());
            // An empty date becomes "N/A" before datePart can see it, so a line with a start but
            // no end reads "From", its start date, "To N/A".
            const auto date = [line](std::string_view key) {
                const QString value = textOf(*line, key);
                return value.isEmpty() ? QStringLiteral("N/A") : datePart(value);
            };
            inner->addWidget(text(QStringLiteral("From ") + date("start_date") + QStringLiteral(" To ") + date("end_date"), 13, 500,
                                  QStringLiteral("servicePeriod")));
            // The card needs its own copy: a later read replaces the services array, and the line
            // pointer into it would then dangle. The tap handler holds the copy, and
            // openServiceForm copies it once more before returning.
            const boost::json::object record = *line;
            connect(frame, &TapCard::tapped, this, [this, record] { openServiceForm(&record); });
            box->layout()->addWidget(frame);
        }
    }
    layout->addWidget(bordered(box, QStringLiteral("servicesBox")));
    return pageOf(content);
}

QWidget* CustomerDetailsScreen::buildInvoices()
{
    auto* content = column();
    auto* layout = content->layout();
    // Unlike in the Tickets and Services tabs, the refresh button does not depend on there being
    // rows.
    layout->addWidget(refreshRow(heading(QStringLiteral("Customer’s Invoices"), 20), nullptr, [this] { detach(fetchInvoices()); }));
    auto* box = column();
    for (const auto& entry : invoices) {
        const auto* invoice = entry.if_object();
        if (!invoice)
            continue;
        auto* frame = card(QStringLiteral("invoiceCard"));
        auto* inner = new QVBoxLayout(frame);
        auto* line = new QHBoxLayout;
        line->addWidget(captioned(QStringLiteral("Invoice date"), json::textOr(*invoice, "invoice_date", QStringLiteral("N/A"))));
        line->addWidget(captioned(QStringLiteral("Due date"), json::textOr(*invoice, "invoice_due_date", QStringLiteral("N/A"))));
        line->addWidget(captioned(QStringLiteral("Total"), invoiceTotal(invoice->if_contains("total"))));
        inner->addLayout(line);
        const auto* templateId = invoice->if_contains("template_invoice_id");
        // A missing template id and a null one count the same: the invoice then gets a disabled
        // button whose label tells staff to choose a template.
        const bool hasTemplate = templateId && !templateId->is_null();
        QPushButton* view;
        if (hasTemplate) {
            // Taken by value for the click handler, because the invoice pointer does not survive
            // the next read of the list.
            const QString id = textOf(*invoice, "id");
            view = components::defaultButton([this, id] { detach(_viewInvoice(id)); }, QStringLiteral("View"),
                                             {.weight = 120, .height = 36, .isUpperCase = false, .fontSize = 15});
        } else {
            view = new QPushButton(QStringLiteral("Please, you should choose invoice template!"));
            view->setEnabled(false);
        }
        // Both variants share this name, so check whether the button is enabled to tell an invoice
        // that can be viewed from one without a template.
        view->setObjectName(QStringLiteral("viewInvoice"));
        inner->addWidget(view, 0, Qt::AlignRight | Qt::AlignBottom);
        box->layout()->addWidget(frame);
    }
    layout->addWidget(bordered(box, QStringLiteral("invoicesBox")));
    return pageOf(content);
}
