/*
 * Shows teams as cards whose manager ids are turned into names through a separate id-to-name
 * object. The constructor starts initialFetch, which waits for getEmployeesList before it loads
 * the teams, so names_ has been filled, or the attempt has failed, by the time it asks for the
 * rows. A TeamCard gets its manager's name from the list through getNameById when it is bound,
 * while member names come from the team record itself. bind rebuilds the member rows on each call,
 * so a card can take another team.
 */
#include "modules/employee_team/teams_view_screen.h"

#include "Api/api_request.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "modules/employees/staff_routes.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/style_roles.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr assets::Asset teamsIcon = assets::icons::employeesTeamsTeams;

// The rows of "employees"; none when it is absent or not a list.
const boost::json::array* membersOf(const boost::json::object& team)
{
    // The pointer looks into the team's own array, so it holds only while that record is alive and
    // unchanged.
    const auto* members = team.if_contains("employees");
    return members && members->is_array() ? &members->get_array() : nullptr;
}

} // namespace

TeamsViewScreen::TeamsViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model,
                         .paging = false,
                         .query =
                             [](int) {
                                 // The page number is unused because paging is off; the body is
                                 // the same for each read.
                                 return RecordMap{{"model", "Team"}};
                             }},
              .iconPath = teamsIcon,
              .entityName = QStringLiteral("Team"),
              .addScreenBuilder = [] { return staff::teamFormScreen(QStringLiteral("New Team"), std::nullopt); },
              .showAddButton = true,
              .showEmptyAddButton = true,
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 300,
                       .spacing = 8,
                       .createCard = [this](QWidget* parent) { return new TeamCard(this, parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<TeamCard*>(card)->bind(record, position); }},
              .placeholderHeight = 110,
              .bodyGap = 0,
              .background = ColorManager::white,
          },
          parent)
{
    setObjectName(QStringLiteral("TeamsViewScreen"));
    // The index is turned back into its record at the moment of the click; an index with no record
    // opens nothing.
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            detach(components::navigateTo(this, staff::teamDetailsScreen(*record)));
    });
    detach(initialFetch());
}

// Running both reads at once could bind cards while names_ is still empty, and their managers
// would read "N/A". The screen may be gone after the first wait, so self is checked before
// loader() is used.
QCoro::Task<> TeamsViewScreen::initialFetch()
{
    QPointer<TeamsViewScreen> self(this);
    QCoro::Task<> names = getEmployeesList();
    co_await std::move(names);
    if (!self)
        co_return;
    co_await loader()->fetchData();
}

QCoro::Task<> TeamsViewScreen::getEmployeesList()
{
    QPointer<TeamsViewScreen> self(this);
    const QString link = CacheHelper::getString(QStringLiteral("link")).value_or(QString());
    net::HttpRequest request("GET", net::endpoint(link + QStringLiteral("api/"), QStringLiteral("getEmployeesList")));
    request.bearer(api::storedToken()).header("Accept", "application/json").withTimeout(namesTimeout);
    const net::HttpResponse reply = co_await net::send(std::move(request));
    if (!self)
        co_return;
    // body is declared outside the if because one branch assigns it and the code further down
    // moves from it. An empty error means that the reply parsed and is an object, which get_object
    // needs. A 404 stops at the first test and its content is not parsed.
    QString error;
    std::optional<boost::json::value> body;
    if (!reply.isStatus(200))
        error = QStringLiteral("Failed to load users");
    else if (body = reply.json(); !body || !body->is_object())
        error = QStringLiteral("the answer is not a JSON object");
    if (!error.isEmpty()) {
        // The names stay as they were: the managers read "N/A", the list still loads.
        api::console(QStringLiteral("Error fetching employees: ") + error);
        co_return;
    }
    names_ = std::move(body->get_object());
    grid()->doLayout();
}

// The keys are ids as text: with {"7": "Ann"}, "7" gives "Ann" and "8" gives "N/A". Until the
// names arrive, any id gives "N/A".
QString TeamsViewScreen::getNameById(const QString& id) const
{
    const auto* name = names_.if_contains(id.toStdString());
    return name ? json::textOf(*name) : QStringLiteral("N/A");
}

// ---- TeamCard

TeamCard::TeamCard(const TeamsViewScreen* list, QWidget* parent)
    : RecordCard(parent)
    , list_(list)
{
    setObjectName(QStringLiteral("teamCard"));
    ui::setRole(this, "team-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12 + 16, 8 + 16, 12 + 16, 8 + 16);
    column->setSpacing(8);
    name_ = entity::cardText(this, 18, 700, 300, QStringLiteral("name"));
    ui::setRole(name_->label(), "team-name");
    column->addWidget(name_);
    description_ = new TextCustomfield(QStringLiteral("Description"), QString(), this);
    column->addWidget(description_);
    manager_ = new TextCustomfield(QStringLiteral("Manager"), QString(), this);
    column->addWidget(manager_);
    column->addWidget(entity::label(QStringLiteral("Members"), 13, 600, ColorManager::material::grey));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("members"));
    scroll->setFixedHeight(100);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget(scroll);
    memberRows_ = new QVBoxLayout(rows);
    memberRows_->setContentsMargins(0, 0, 0, 0);
    memberRows_->setSpacing(4);
    // This stretch must stay the last item: it keeps the rows at the top, and bind counts on it
    // when it clears and inserts rows.
    memberRows_->addStretch(1);
    scroll->setWidget(rows);
    // QScrollArea::setWidget switches the widget's background fill on, so this has to come after
    // it.
    rows->setAutoFillBackground(false); // the card shows through
    membersBox_ = scroll;
    column->addWidget(scroll);
    column->addStretch(1);
}

void TeamCard::bind(const boost::json::object& team, int position)
{
    // The position decides the colours, not the record, so a card bound to a new position needs
    // its look set again.
    const bool even = position % 2 == 0;
    setLook({.fill = even ? ColorManager::secondColor : ColorManager::white,
             .border = even ? ColorManager::white : ColorManager::secondColor,
             .radius = 16,
             .outside = 8});
    name_->setFullText(json::textOr(team, "name", QStringLiteral("N/A")));
    description_->setValue(json::textOr(team, "team description", QStringLiteral("N/A")));
    // An absent manager reads "null", which no employee is.
    manager_->setValue(list_->getNameById(json::textOr(team, "manager", QStringLiteral("null"))));

    // takeAt hands over the item but deletes neither it nor its widget, so both are deleted here.
    // The loop stops at one item to spare the stretch: three members make four items, and three
    // are removed.
    while (memberRows_->count() > 1) {
        QLayoutItem* item = memberRows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    if (const auto* members = membersOf(team)) {
        int row = 0;
        for (const auto& member : *members) {
            const auto* object = member.if_object();
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("member"));
            line->setMaximumWidth(300);
            auto* layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(4);
            auto* icon = ui::plainLabel({}, line);
            icon->setPixmap(ui::materialPixmap(ui::MaterialIcon::Person, ColorManager::mainColor, 18, devicePixelRatioF()));
            layout->addWidget(icon);
            auto* name = new entity::ElidedLabel(line);
            // An entry that is not an object keeps its row and reads "N/A", so the rows match the
            // entries one to one.
            name->setFullText(object ? json::textOr(*object, "name", QStringLiteral("N/A")) : QStringLiteral("N/A"));
            layout->addWidget(name, 1);
            // Counting from 0 puts each line before the stretch and keeps the record's order. The
            // line is made without a parent; inserting it makes it a child of the scrolled widget,
            // which then owns it.
            memberRows_->insertWidget(row++, line);
        }
    }
    relayout();
}

QString TeamCard::name() const
{
    // The full text, not the shortened form a narrow card may show.
    return name_->fullText();
}

QString TeamCard::description() const
{
    return description_->value();
}

QString TeamCard::manager() const
{
    return manager_->value();
}

QStringList TeamCard::members() const
{
    QStringList names;
    // The stretch has no widget and is passed over. findChild takes an ElidedLabel from under the
    // line, so bind must give each line one such label, the name; a second one would make the
    // result ambiguous.
    for (int i = 0; i < memberRows_->count(); ++i)
        if (QWidget* line = memberRows_->itemAt(i)->widget())
            names << line->findChild<entity::ElidedLabel*>()->fullText();
    return names;
}
