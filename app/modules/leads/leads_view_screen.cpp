/*
 * Shows leads as a grid of cards narrowed by saved filters, and sends a click on a card to the
 * details route. The constructor hands the list base its settings and callbacks, then creates the
 * filter list, asks for the status names and starts the filters. Records and status names arrive
 * independently, so a card may be bound before its status can be named; fetchStatus() binds the
 * cards again once the names are in. Cards read those names through a pointer back to the screen.
 */
#include "modules/leads/leads_view_screen.h"

#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/leads/lead_lookups.h"
#include "modules/leads/leads_create_filter_screen.h"
#include "shared/assets/asset_names.h"
#include "shared/list/record_list_model.h"
#include "shared/list/saved_filter_list.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/text.h"
#include "ui/style_roles.h"
#include "widgets/container/asset_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

// Stands outside every namespace because Q_INIT_RESOURCE declares the resource's init function
// where it is expanded; inside a namespace that declaration would name a different function and
// the link would fail.
static void registerLeadResources()
{
    Q_INIT_RESOURCE(leads);
}

namespace {

constexpr assets::Asset leadsIcon = assets::icons::duotoneGeneralStar;
constexpr assets::Asset mailIcon = assets::icons::leadsMail;
constexpr assets::Asset phoneIcon = assets::icons::leadsPhone;

} // namespace

// The callbacks capture this while the base class is still being constructed. onRefresh uses
// filters_, which is set only in the body below, so it must not run before then.
LeadsViewScreen::LeadsViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model},
              .iconPath = leadsIcon,
              .entityName = QStringLiteral("Leads"),
              .addScreenBuilder = [this] { return newLeadScreen(); },
              .showAddButton = true,
              .searchKeys = {{QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("phone"), QStringLiteral("Phone")},
                             {QStringLiteral("email"), QStringLiteral("Email")}},
              .initialSearchKey = QStringLiteral("name"),
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 180,
                       .spacing = 8,
                       .createCard = [this](QWidget* parent) { return new LeadCard(this, parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<LeadCard*>(card)->bind(record, position); }},
              .onOpen = [this](const boost::json::object& record) { openDetails(routes::create(route::LeadsDetailsScreen, record)); },
              .onRefresh = [this] { detach(filters_->refresh()); },
          },
          parent)
{
    // A function-local static is initialised once, so the resources are registered with the first
    // screen and later screens skip the call.
    static const bool resources = (registerLeadResources(), true);
    (void)resources;
    setObjectName(QStringLiteral("LeadsViewScreen"));
    filters_ = new SavedFilterList(this, model, [] { return new LeadsCreateFilterScreen; });
    // Not awaited: the constructor goes on while the status names are read.
    detach(fetchStatus());
    filters_->start();
}

QString LeadsViewScreen::getNameById(const QString& id) const
{
    return leads::stateName(states_, id);
}

void LeadsViewScreen::fetchData()
{
    detach(loader()->fetchData());
}

QCoro::Task<> LeadsViewScreen::fetchStatus()
{
    // The screen may be closed while the request runs, so self is checked before any member is
    // touched again. An empty answer leaves the former names in place.
    QPointer<LeadsViewScreen> self(this);
    boost::json::object states = co_await leads::fetchLeadStates(loader()->token);
    if (!self || states.empty())
        co_return;
    states_ = std::move(states);
    // Cards bound before the names came show the fallback, so each row that has a card is bound
    // again. cardAt() may give null for a row, and such rows are skipped.
    grid()->doLayout();
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        if (auto* card = static_cast<LeadCard*>(grid()->cardAt(row)))
            if (const auto* record = RecordListModel::recordOf(grid()->model()->index(row, 0)))
                card->bind(*record, row);
}

QWidget* LeadsViewScreen::newLeadScreen()
{
    // A created lead closes the form with the stored record: the bar that opened it refreshes the list
    // (one read; an empty list follows the cache the write brought up to date).
    return routes::create(route::LeadsCreateScreen);
}

// ---- LeadCard

LeadCard::LeadCard(const LeadsViewScreen* screen, QWidget* parent)
    : QFrame(parent)
    , screen_(screen)
{
    setObjectName(QStringLiteral("leadCard"));
    ui::setRole(this, "lead-card");
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    name_ = ui::plainLabel({}, this);
    name_->setObjectName(QStringLiteral("leadName"));
    name_->setFont(styles::dmSansFont(20, 700));
    name_->setAlignment(Qt::AlignCenter);
    // The Ignored width policy keeps a long name from widening the card through its size hint.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name_);
    column->addStretch(1);

    // Adds one row of icon and text, stores the new label through the pointer and returns the row,
    // so that the status label can join the phone row below.
    const auto line = [this, column](const QString& icon, QLabel** value) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* mark = ui::plainLabel({}, this);
        mark->setPixmap(assets::tinted(icon, ColorManager::mainColor, QSize(18, 18)));
        row->addWidget(mark);
        *value = ui::plainLabel({}, this);
        (*value)->setFont(styles::dmSansFont(14, 500));
        (*value)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(*value, 1);
        column->addLayout(row);
        return row;
    };
    line(mailIcon, &email_);
    QHBoxLayout* phoneRow = line(phoneIcon, &phone_);
    state_ = ui::plainLabel({}, this);
    state_->setObjectName(QStringLiteral("leadState"));
    ui::setRole(state_, "lead-state");
    state_->setFont(styles::dmSansFont(12, 600));
    state_->setAlignment(Qt::AlignCenter);
    phoneRow->addWidget(state_);
}

// Called again whenever the card takes another record, so it sets every text anew and leaves
// nothing of the former one.
void LeadCard::bind(const boost::json::object& record, int position)
{
    // Even positions: a light fill without border; odd ones: white with a main-colour border.
    ui::setState(this, "odd", position % 2 == 1);
    const auto elided = [](QLabel* label, const QString& text) {
        ui::setPlainText(label, text);
        ui::setPlainToolTip(label, text);
        label->setAccessibleName(label->text()); // as bounded as what it shows
    };
    elided(name_, json::textOr(record, "name", QStringLiteral("N/A")));
    elided(email_, json::textOr(record, "email", QStringLiteral("N/A")));
    elided(phone_, json::textOr(record, "phone", QStringLiteral("N/A")));
    // An absent status reads as the text "null", which names no state.
    const auto* status = record.if_contains("status");
    elided(state_, screen_->getNameById(status ? json::textOf(*status) : QStringLiteral("null")));
    // AlignAbsolute stops Qt from mirroring the side a second time in right-to-left layouts; the
    // side is already chosen here.
    const Qt::Alignment start = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    email_->setAlignment(start);
    phone_->setAlignment(start);
}

QString LeadCard::name() const
{
    return name_->text();
}
QString LeadCard::email() const
{
    return email_->text();
}
QString LeadCard::phone() const
{
    return phone_->text();
}
QString LeadCard::state() const
{
    return state_->text();
}
