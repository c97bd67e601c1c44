/*
 * Shows quotes as a searchable list of cards or table rows, and a single quote in full with its
 * service lines. The list screen gives its base class callbacks that make a card, bind a record to
 * it, turn a record into a table row and open the details. A card is built empty and filled by
 * bind; its button goes back through the list screen. The details screen fills its widgets from
 * its own copy of the record while it is constructed, so an edit leads to a newly built screen.
 * Both screens get the PDF through quotes::downloadQuote and hand it to invoicefiles::view with
 * their own messages.
 */
#include "modules/leads/quote_view_screen.h"

#include "Api/write_outcome.h"

#include "Api/api_request.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/leads/quote_form.h"
#include "modules/leads/quote_parts.h"
#include "shared/screen_parts/pdf_download.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/forms/edit_forms.h"
#include "shared/forms/form_screen.h"
#include "shared/list/entity_parts.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/text.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/html/note_html_view.h"
#include "ui/page_parts.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

// Stands at global scope because Q_INIT_RESOURCE declares a function of its own and does not work
// inside a namespace. Moving it into the unnamed namespace below would break the build or the
// link.
static void registerQuoteResources()
{
    Q_INIT_RESOURCE(leads);
}

namespace {

constexpr assets::Asset quotesIcon = assets::icons::duotoneShoppingPrice1;

void showRedBar(const QWidget* context, const QString& text)
{
    ui::SnackBar bar;
    bar.text = text;
    bar.background = ColorManager::material::red;
    ui::showSnackBar(context, std::move(bar));
}

// Takes the place of the View button for a quote without a template, on the card as well as in the
// details. The italic is set on the font, the rest of the look comes from the role.
QLabel* noTemplateLabel(QWidget* parent)
{
    auto* label = ui::plainLabel(QStringLiteral("Select template to view!"), parent);
    label->setObjectName(QStringLiteral("noTemplate"));
    QFont font = styles::dmSansFont(12);
    font.setItalic(true);
    label->setFont(font);
    ui::setRole(label, "quote-no-template");
    return label;
}

// Makes the button without any action: the caller connects the click, since the card and the
// details start the download in different ways.
QPushButton* makeViewButton(QWidget* parent)
{
    auto* view = new QPushButton(QStringLiteral("View"), parent);
    view->setObjectName(QStringLiteral("viewQuote"));
    view->setCursor(Qt::PointingHandCursor);
    // White like the caption on the blue button.
    view->setIcon(ui::materialIcon(ui::MaterialIcon::Visibility, ColorManager::white));
    return view;
}

// A missing key and a JSON null both count as no template. Any other value counts as one, even 0
// or an empty text, because the value itself is not looked at.
bool hasTemplate(const boost::json::object& quote)
{
    const auto* id = quote.if_contains("quote_template_id");
    return id && !id->is_null();
}

// The list's messages and the details' own.
invoicefiles::Messages listMessages(QWidget* screen)
{
    // A refusal gives one fixed sentence here, whatever the status or body of the reply. The
    // screen is captured as a plain pointer, so these messages may be used only while it exists.
    return {.refused = [](const invoicefiles::Download&) { return QStringLiteral("Failed to get file from server"); },
            .failed =
                [](const invoicefiles::Download& file) {
                    // The cause goes to the log because the sentence returned to the user leaves
                    // it out.
                    qCDebug(lcLeads).noquote() << QStringLiteral("Error viewing file: ") + file.error;
                    return QStringLiteral("Failed to view file");
                },
            .show = [screen](const QString& text) { showRedBar(screen, text); }};
}

// Unlike the list's messages, these tell the user the cause: a refusal is worded from the reply's
// status and body, and a failure carries the error text that is also logged.
invoicefiles::Messages detailMessages(QWidget* screen)
{
    return {.refused =
                [](const invoicefiles::Download& file) {
                    return QStringLiteral("Failed to download file: ") + WriteOutcome::refusalSentence(file.status, file.body);
                },
            .failed =
                [](const invoicefiles::Download& file) {
                    qCDebug(lcLeads).noquote() << QStringLiteral("Error viewing file: ") + file.error;
                    return QStringLiteral("Error viewing file: ") + file.error;
                },
            .show = [screen](const QString& text) { showRedBar(screen, text); }};
}

} // namespace

// The lambdas capture this before the base class is constructed, which is fine as long as they are
// merely stored until the object is ready. bindCard casts without a check, so createCard must go
// on returning a QuoteCard. The table headers must keep the order of the cells in tableRow.
QuoteViewScreen::QuoteViewScreen(QWidget* parent)
    : ModuleListScreen({
                           .loader = {.model = model, .reloadKeepsRows = true},
                           .iconPath = quotesIcon,
                           .entityName = QStringLiteral("Quotes"),
                           .addScreenBuilder = [] { return new QuoteCreateScreen; },
                           .showAddButton = true,
                           .searchKeys = {{QStringLiteral("name"), QStringLiteral("Name")},
                                          {QStringLiteral("phone"), QStringLiteral("Phone")},
                                          {QStringLiteral("email"), QStringLiteral("Email")},
                                          {QStringLiteral("quote_number"), QStringLiteral("Quote Number")}},
                           .initialSearchKey = QStringLiteral("name"),
                           .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                                    .fixedHeight = 370,
                                    .spacing = 8,
                                    .createCard = [this](QWidget* parent) { return new QuoteCard(this, parent); },
                                    .bindCard = [](QWidget* card, const boost::json::object& record,
                                                   int position) { static_cast<QuoteCard*>(card)->bind(record, position); }},
                           .placeholderHeight = 110,
                           .onOpen = [this](const boost::json::object& record) { openDetails(new QuoteDetailScreen(record)); },
                           .table = {.above = 1000,
                                     .headers = {QStringLiteral("Name"), QStringLiteral("Email"), QStringLiteral("Phone"),
                                                 QStringLiteral("State"), QStringLiteral("Quote #"), QStringLiteral("Total Cost")},
                                     .row = &QuoteViewScreen::tableRow,
                                     .byWindowWidth = true},
                       },
                       parent)
{
    // The static's initialiser runs once per process, at the first list screen; the comma
    // expression turns the void call into a value that can be stored.
    static const bool resources = (registerQuoteResources(), true);
    (void)resources;
    setObjectName(QStringLiteral("QuoteViewScreen"));
    // Comes last, so that the resources are registered and the object name is set before the list
    // starts.
    start();
}

// The dollar sign is put before the fallback too, so a quote without a total reads "$N/A". Cards
// and table rows share this text.
QString QuoteViewScreen::totalText(const boost::json::object& quote)
{
    return QStringLiteral("$") + json::textOr(quote, "total_cost", QStringLiteral("N/A"));
}

// The cells follow the order of the table's headers: name, email, phone, state, number, total. The
// state is put in capitals, "ny" becoming "NY"; the fallback "N/A" is not changed by that.
TableRow QuoteViewScreen::tableRow(const boost::json::object& quote)
{
    const QString na = QStringLiteral("N/A");
    return {json::textOr(quote, "name", na),         json::textOr(quote, "email", na),
            json::textOr(quote, "phone", na),        json::textOr(quote, "state", na).toUpper(),
            json::textOr(quote, "quote_number", na), totalText(quote)};
}

void QuoteViewScreen::_showError(const QString& message)
{
    showRedBar(this, message);
}

// Not a coroutine itself: it passes on the task of invoicefiles::view. The id is moved into the
// download and the loader's token is read at the time of the call, so nothing here refers to a
// local after the return.
QCoro::Task<> QuoteViewScreen::_viewQuote(QString id)
{
    return invoicefiles::view(this, quotes::downloadQuote(std::move(id), loader()->token), listMessages(this));
}

// ---- QuoteCard

QuoteCard::QuoteCard(QuoteViewScreen* screen, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("quoteCard"));
    ui::setRole(this, "quote-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    // Makes an eliding label and enters it in texts_ under its part name, which is how bind and
    // text find it again. The name given here must therefore match the one used in bind.
    const auto label = [this](const QString& part, QFont font) {
        auto* text = new entity::ElidedLabel(this);
        text->setObjectName(part);
        text->label()->setFont(font);
        // Keeps Qt from guessing the format, so a value such as "<b>x</b>" from the record appears
        // as typed and not as markup.
        text->label()->setTextFormat(Qt::PlainText);
        texts_.insert(part, text);
        return text;
    };
    auto* head = new QHBoxLayout;
    auto* avatar = ui::plainLabel({}, this);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(ui::materialPixmap(ui::MaterialIcon::Person, ColorManager::white, 26, devicePixelRatioF()));
    ui::setRole(avatar, "quote-avatar");
    head->addWidget(avatar);
    head->addWidget(label(QStringLiteral("name"), styles::dmSerifFont(22, 700)), 1);
    column->addLayout(head);
    // Captures the label helper by reference, so it must not be kept beyond this constructor. The
    // text takes the stretch, while the icon stays at 20 by 20.
    const auto infoRow = [this, &label](const QString& part, const QPixmap& icon) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* mark = ui::plainLabel({}, this);
        mark->setFixedSize(20, 20);
        mark->setPixmap(icon);
        row->addWidget(mark);
        row->addWidget(label(part, styles::dmSansFont(14, 500)), 1);
        return row;
    };
    const auto material = [this](ui::MaterialIcon icon) {
        return ui::materialPixmap(icon, ColorManager::mainColor, 20, devicePixelRatioF());
    };
    const auto asset = [](const char* path) { return assets::tinted(QString::fromLatin1(path), ColorManager::mainColor, QSize(20, 20)); };
    column->addLayout(infoRow(QStringLiteral("party"), material(ui::MaterialIcon::Person)));
    column->addLayout(infoRow(QStringLiteral("email"), asset(assets::icons::leadsMail.data())));
    column->addLayout(infoRow(QStringLiteral("phone"), asset(assets::icons::leadsPhone.data())));
    auto* pair = new QHBoxLayout;
    pair->addLayout(infoRow(QStringLiteral("state"), material(ui::MaterialIcon::CheckCircle)), 1);
    pair->addLayout(infoRow(QStringLiteral("number"), asset(assets::icons::duotoneShoppingPrice1.data())), 1);
    column->addLayout(pair);
    column->addLayout(infoRow(QStringLiteral("dates"), material(ui::MaterialIcon::Info)));
    // Takes up the spare height, so the total and the button sit at the bottom edge however short
    // the rows above are.
    column->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label(QStringLiteral("total"), styles::dmSansFont(18, 700)), 1);
    // Both the button and the label are made for each card, since a card does not know its record
    // yet; bind then shows one of the two.
    view_ = makeViewButton(this);
    noTemplate_ = noTemplateLabel(this);
    bottom->addWidget(view_);
    bottom->addWidget(noTemplate_);
    column->addLayout(bottom);
    // The card holds the list screen weakly: if the screen is gone by the time of a click, the
    // click does nothing. quoteId_ is read at the click and not here, so the button follows the
    // record bound last.
    QPointer<QuoteViewScreen> owner(screen);
    connect(view_, &QPushButton::clicked, this, [this, owner] {
        if (owner)
            detach(owner->_viewQuote(quoteId_));
    });
}

// Sets everything on the card that depends on the record, so binding another record leaves nothing
// of the former one. Position 0 gives "odd" false and position 1 gives it true.
void QuoteCard::bind(const boost::json::object& quote, int position)
{
    // Even positions light blue, odd ones white with a border in the main colour.
    ui::setState(this, "odd", position % 2 == 1);
    // The part must be one the constructor made, because the label found is used without a null
    // check. The tooltip carries the full text for when the label has to shorten it.
    const auto set = [this](const QString& part, const QString& text) {
        entity::ElidedLabel* label = texts_.value(part);
        label->setFullText(text);
        ui::setPlainToolTip(label, text);
    };
    set(QStringLiteral("name"), json::textOr(quote, "name", QStringLiteral("N/A")));
    set(QStringLiteral("party"), json::textOr(quote, "select_leads_or_add", QStringLiteral("N/A")));
    set(QStringLiteral("email"), json::textOr(quote, "email", QStringLiteral("N/A")));
    set(QStringLiteral("phone"), json::textOr(quote, "phone", QStringLiteral("N/A")));
    set(QStringLiteral("state"), json::textOr(quote, "state", QStringLiteral("N/A")).toUpper());
    set(QStringLiteral("number"), QStringLiteral("Quote #") + json::textOr(quote, "quote_number", QStringLiteral("N/A")));
    set(QStringLiteral("dates"), quotes::formatDateRange(quote));
    set(QStringLiteral("total"), QuoteViewScreen::totalText(quote));
    // Kept for the View button's click handler, which has no access to the record.
    quoteId_ = json::textAt(quote, "id");
    // The two calls use opposite conditions, so either the button or the label is visible, not
    // both.
    view_->setVisible(hasTemplate(quote));
    noTemplate_->setVisible(!hasTemplate(quote));
}

// An unknown part gives a null string; the lookup by value() does not add an entry to texts_.
QString QuoteCard::text(const QString& part) const
{
    const entity::ElidedLabel* label = texts_.value(part);
    return label ? label->fullText() : QString();
}

// ---- QuoteDetailScreen

void QuoteDetailScreen::showStored(const boost::json::object& stored)
{
    // The details of the quote as stored take this screen's place.
    boost::json::object quote = quote_;
    // Stored fields replace those of the same name and the others stay: {"id": 7, "name": "A"}
    // with {"name": "B"} gives {"id": 7, "name": "B"}. The merge is one level deep, so a stored
    // "list_services" replaces the whole former list.
    for (const auto& [key, value] : stored)
        quote[key] = value;
    // A new screen is needed because the widgets get their texts in the constructor and are not
    // updated later.
    forms::showFresh(this, new QuoteDetailScreen(std::move(quote)));
}

// The argument is moved into quote_ before the body runs, so the body must read quote_ and not the
// emptied parameter.
QuoteDetailScreen::QuoteDetailScreen(boost::json::object quote, QWidget* parent)
    : QWidget(parent)
    , quote_(std::move(quote))
{
    setObjectName(QStringLiteral("QuoteDetailScreen"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(
        new DetailsAppBar({.title = QStringLiteral("Quote ") + json::textAt(quote_, "quote_number"),
                           .backScreenBuilder = [] { return routes::create(route::QuoteViewScreen); },
                           .record = quote_,
                           .editForm = [](const boost::json::object& quote) { return forms::openEdit(u"QuoteEditScreen", quote); },
                           .onEdited = [this](const boost::json::object& stored) { showStored(stored); }},
                          this));
    const ui::ScrollingColumn scrolling = ui::scrollingColumn(this, 16, 10);
    QVBoxLayout* column = scrolling.column;
    // The widget that carries the scrolled column; sections made with a parent belong to it and
    // not to the screen, so that they scroll along.
    QWidget* body = column->parentWidget();
    page->addWidget(scrolling.scroll, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(_buildDetailContainer(json::textAt(quote_, "state"), 100, QStringLiteral("state")));
    top->addStretch(1);
    top->addWidget(_buildDetailContainer(json::textAt(quote_, "quote_number"), 100, QStringLiteral("quoteNumber")));
    column->addLayout(top);
    auto* quoteFor = ui::plainLabel(QStringLiteral("Quote for"), body);
    quoteFor->setFont(styles::dmSansFont(16, 600));
    column->addWidget(quoteFor);

    auto* panel = new QWidget;
    auto* inside = new QVBoxLayout(panel);
    inside->setSpacing(8);
    auto* party = new QHBoxLayout;
    party->addWidget(_buildDetailContainer(json::textAt(quote_, "name"), 100, QStringLiteral("name")));
    party->addStretch(1);
    party->addWidget(ui::plainLabel(QStringLiteral("is")));
    party->addStretch(1);
    party->addWidget(
        _buildDetailContainer(json::textOr(quote_, "select_leads_or_add", QStringLiteral("N/A")), 100, QStringLiteral("party")));
    inside->addLayout(party);
    const int wide = 1 << 20; // limited to 82 % of the window below
    // The first text of each pair is the record's key, the second the object name of the box.
    for (const auto& [key, name] : {std::pair{"phone", "phone"}, {"email", "email"}, {"date", "date"}}) {
        // The cast holds because _buildDetailContainer creates a label, though it returns it as a
        // plain QWidget.
        auto* box = static_cast<QLabel*>(_buildDetailContainer(json::textAt(quote_, key), wide, QString::fromLatin1(name)));
        box->setWordWrap(false);
        // Marks the box for resizeEvent, which tests only that the property exists. The share it
        // applies is written there, so a new value here alone changes nothing.
        box->setProperty("windowShare", 0.82);
        inside->addWidget(box, 0, Qt::AlignLeading);
    }
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    ui::setRole(divider, "quote-divider");
    inside->addWidget(divider);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(_buildDetailContainer(QStringLiteral("$") + json::textAt(quote_, "total_cost"), 150, QStringLiteral("total")));
    bottom->addStretch(1);
    if (hasTemplate(quote_)) {
        QPushButton* view = makeViewButton(panel);
        connect(view, &QPushButton::clicked, this, [this] { detach(_viewQuote(json::textAt(quote_, "id"))); });
        bottom->addWidget(view);
    } else {
        bottom->addWidget(noTemplateLabel(panel));
    }
    inside->addLayout(bottom);
    column->addWidget(new CustomContainerBorder(
        {.borderColor = ColorManager::primaryBTNColorYellow, .crossAxisAlignment = {}, .alignment = Qt::AlignTop, .child = panel}, body));

    auto* services = ui::plainLabel(QStringLiteral("Services"), body);
    services->setFont(styles::dmSansFont(18, 700));
    column->addWidget(services);
    // A quote without the list gets an empty one, which leaves an empty service section. The
    // temporary array lives until the call returns, and _buildServiceList keeps no reference to
    // it.
    const auto* lines = json::array(quote_, "list_services");
    column->addWidget(_buildServiceList(lines ? *lines : boost::json::array()));
    column->addStretch(1);
}

void QuoteDetailScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The contact boxes take at most 82 % of the window's width.
    const int limit = int((window() ? window()->width() : width()) * 0.82);
    for (QLabel* box : findChildren<QLabel*>())
        if (box->property("windowShare").isValid())
            box->setMaximumWidth(limit);
}

QWidget* QuoteDetailScreen::_buildDetailContainer(const QString& text, int maxWidth, const QString& name)
{
    // Made without a parent; the layout it is added to gives it one once that layout belongs to a
    // widget. Callers must therefore add the returned box to a layout.
    auto* label = ui::plainLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMaximumWidth(maxWidth);
    // The smaller of the two keeps the minimum from exceeding the maximum: a limit of 100 gives
    // 60, a limit of 40 would give 40.
    label->setMinimumWidth(std::min(maxWidth, 60));
    ui::setRole(label, "quote-detail-box");
    return label;
}

QWidget* QuoteDetailScreen::_buildServiceList(const boost::json::array& lines)
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("serviceList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const auto& entry : lines) {
        const auto* line = entry.if_object();
        // An element that is not a JSON object is passed over without a card, so there may be
        // fewer cards than elements.
        if (!line)
            continue;
        auto* card = new QFrame(list);
        card->setObjectName(QStringLiteral("serviceCard"));
        ui::setRole(card, "quote-service-card");
        auto* inside = new QVBoxLayout(card);
        const auto block = [](const QString& caption, QWidget* child) { return entity::box(caption, child, QColor(Qt::transparent)); };
        const auto plain = [](const QString& text, const QString& name) {
            auto* label = ui::plainLabel(text);
            label->setObjectName(name);
            label->setWordWrap(true);
            label->setFont(styles::dmSansFont(14, 600));
            return label;
        };
        inside->addWidget(block(QStringLiteral("Name"), plain(json::textAt(*line, "name"), QStringLiteral("serviceName"))));
        // The description goes to NoteHtmlView, while the other four values of the line are shown
        // in plain labels.
        auto* description = new NoteHtmlView(json::textAt(*line, "description"));
        description->setObjectName(QStringLiteral("serviceDescription"));
        inside->addWidget(block(QStringLiteral("Description"), description));
        inside->addWidget(block(QStringLiteral("Category"), plain(json::textAt(*line, "category"), QStringLiteral("serviceCategory"))));
        auto* pair = new QHBoxLayout;
        pair->addWidget(block(QStringLiteral("Quantity"), plain(json::textAt(*line, "quantity"), QStringLiteral("serviceQuantity"))), 1);
        pair->addWidget(block(QStringLiteral("Amount"), plain(json::textAt(*line, "amount"), QStringLiteral("serviceAmount"))), 1);
        inside->addLayout(pair);
        column->addWidget(card);
    }
    return list;
}

// Works like the list's method of the same name, but takes the token from api::storedToken(), as
// this screen is a plain widget without a loader.
QCoro::Task<> QuoteDetailScreen::_viewQuote(QString id)
{
    return invoicefiles::view(this, quotes::downloadQuote(std::move(id), api::storedToken()), detailMessages(this));
}
