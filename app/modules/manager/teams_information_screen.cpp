/*
 * Fetches the employee's teams and draws them as cards, with one page for the normal state and
 * another for failure. The constructor lays out both pages and starts getData(), which sets
 * loading_, error_ and teams_. rebuild() reads those three and decides what is visible, so a
 * change to them reaches the screen only after rebuild() is called. teamCard() turns one JSON
 * object into a card and reads it through objectAt() and textAt(), which answer a missing part
 * with null or nullopt, so an incomplete record still gives a full card.
 */
#include "modules/manager/teams_information_screen.h"

#include "Api/api_request.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/session.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/login/progress_indicator.h"
#include "modules/settings/account_parts.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/list/entity_parts.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/screen_frame.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"
#include "widgets/container/custom_container_border.h"

#include <boost/json/object.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr assets::Asset groupIconPath = assets::icons::duotoneCommunicationGroup;

// A null object gives null back, so lookups can be chained without a check at each level: when a
// team has no "manager", the outer lookup of "user" returns null as well. A value of another kind,
// such as a string or an array, counts as missing too.
const boost::json::object* objectAt(const boost::json::object* object, const char* key)
{
    const auto* value = object ? object->if_contains(key) : nullptr;
    return value ? value->if_object() : nullptr;
}

// A missing key and a JSON null both give nullopt, so callers can supply their fallback text with
// value_or().
std::optional<QString> textAt(const boost::json::object* object, const char* key)
{
    const auto* value = object ? object->if_contains(key) : nullptr;
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
}

} // namespace

TeamsInformationScreen::TeamsInformationScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TeamsInformationScreen"));
    // No slash is put between the stored link and the two suffixes, so the link has to end with
    // one. Without a stored link both addresses are left as bare relative paths.
    const QString link = CacheHelper::getString(QStringLiteral("link")).value_or(QString());
    apiUrl_ = link + QStringLiteral("api/");
    storageUrl_ = link + QStringLiteral("storage/");
    // The order of the two addWidget() calls on this layout fixes the indices that rebuild() uses:
    // the framed list is page 0 and the error view is page 1.
    pages_ = new QStackedLayout(this);

    auto* frame = new ui::ScreenFrame;
    frame->setBackgroundColor(ColorManager::white);
    // The drawer is passed as a factory that looks it up by its route name, so this code does not
    // depend on the drawer's class.
    frame->setEndDrawer([] { return routes::create(route::NotificationDrawer); });
    auto* bar = new ScheduleAppBar(
        {.title = QStringLiteral("Teams"), .badgeCount = int(Session::instance().unreadNotifications().value_or(0))});
    frame->setTopBar(bar);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("teamsPage"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("teamsContent"));
    ui::setRole(page, "teams-page");
    content_ = new QVBoxLayout(page);
    content_->setContentsMargins(8, 8, 8, 8);
    content_->setSpacing(8);
    scroll->setWidget(page);
    frame->setBody(scroll);
    pages_->addWidget(frame);

    // The error view: no bar.
    auto* failed = new QWidget;
    failed->setObjectName(QStringLiteral("teamsError"));
    failed->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(failed, "teams-page");
    auto* column = new QVBoxLayout(failed);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* warning = ui::plainLabel();
    warning->setPixmap(ui::materialPixmap(ui::MaterialIcon::WarningRounded, ColorManager::material::red, 48, devicePixelRatioF()));
    column->addWidget(warning, 0, Qt::AlignHCenter);
    QLabel* busy = entity::label(QStringLiteral("Server is busy"), 20, 700);
    busy->setAlignment(Qt::AlignCenter);
    column->addWidget(busy);
    QLabel* wait = entity::label(QStringLiteral("Please wait a moment and try again."), 15);
    wait->setAlignment(Qt::AlignCenter);
    column->addWidget(wait);
    QPushButton* home = components::defaultButton([this] { detach(components::navigateAndFinish(this, new home::signed_in::HomeScreen)); },
                                                  QStringLiteral("Go To Home"), {.weight = 260});
    home->setObjectName(QStringLiteral("goToHome"));
    column->addWidget(home, 0, Qt::AlignHCenter);
    column->addStretch(1);
    pages_->addWidget(failed);

    token_ = api::storedToken();
    rebuild();
    // The coroutine runs up to its first real wait inside this call, so the progress ring is
    // already in place when the constructor returns.
    detach(getData());
}

QString TeamsInformationScreen::getInitials(const std::optional<QString>& name)
{
    const QString trimmed = name ? name->trimmed() : QString();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Empty parts (two spaces in a row) are skipped.
    const QStringList parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Text that is not blank after trimming has at least one part, so at(0) exists. For "anna
    // maria lee" the parts are "anna", "maria" and "lee", and the result is "AM"; the third word
    // is ignored. A single word gives one letter.
    QString initials = parts.at(0).left(1);
    if (parts.size() > 1)
        initials += parts.at(1).left(1);
    return initials.toUpper();
}

QCoro::Task<> TeamsInformationScreen::getData()
{
    // The screen can be destroyed while the request is under way. The guarded pointer turns null
    // then, and it must be tested after the co_await before a member is touched.
    QPointer<TeamsInformationScreen> self(this);
    loading_ = true;
    rebuild();
    net::HttpRequest request("GET", net::endpoint(apiUrl_, QStringLiteral("getAuthEmployeeTeams")));
    request.bearer(token_).header("Content-Type", "application/json").withTimeout(timeout);
    const net::HttpResponse reply = co_await net::send(std::move(request));
    if (!self)
        co_return;
    loading_ = false;
    // Only an answer with a status other than 200 ends here. A request that got no status at all,
    // such as one that timed out, goes on with an empty body and fails at the list check below,
    // where its errorText is logged.
    if (reply.hasStatus() && reply.status != 200) {
        error_ = true;
        api::console(QStringLiteral("Error ") + QString::fromUtf8(reply.body));
        rebuild();
        co_return;
    }
    const std::optional<boost::json::value> body = reply.hasStatus() ? reply.json() : std::nullopt;
    // The list sits three levels deep, at data, original, data. Each step accepts null from the
    // one before, so a body that is not JSON or lacks a level ends as a null list and needs no
    // test of its own.
    const auto* outer = body ? objectAt(body->if_object(), "data") : nullptr;
    const auto* original = objectAt(outer, "original");
    const auto* list = original ? original->if_contains("data") : nullptr;
    if (!list || !list->is_array()) {
        teams_.clear();
        error_ = true;
        api::console(QStringLiteral("Error Fetching: ") +
                     (reply.hasStatus() ? QStringLiteral("the answer holds no list at data, original, data") : reply.errorText));
        rebuild();
        co_return;
    }
    teams_ = list->get_array();
    rebuild();
}

// Draws the state from scratch, testing error_ first, then loading_, then whether teams_ is empty.
// The error branch leaves the content column empty because the other page is showing. shown() is
// emitted for the error, empty and filled states but not while loading, so it marks a settled
// view.
void TeamsInformationScreen::rebuild()
{
    pages_->setCurrentIndex(error_ ? 1 : 0);
    ui::clearLayout(content_);
    if (error_) {
        emit shown();
        return;
    }
    if (loading_) {
        auto* ring = new ProgressIndicator(nullptr, 40);
        ring->setObjectName(QStringLiteral("loading"));
        ring->setAccessibleName(QStringLiteral("Loading"));
        content_->addStretch(1);
        content_->addWidget(ring, 0, Qt::AlignHCenter);
        content_->addStretch(1);
        return;
    }
    if (teams_.empty()) {
        auto* badge = ui::plainLabel();
        badge->setObjectName(QStringLiteral("noTeamsBadge"));
        badge->setFixedSize(112, 112);
        badge->setAlignment(Qt::AlignCenter);
        ui::setRole(badge, "teams-empty-badge");
        badge->setPixmap(assets::tinted(groupIconPath, ColorManager::mainColor, QSize(64, 64), devicePixelRatioF()));
        QLabel* text = entity::label(QStringLiteral("You don't have any teams"), 18, 700, ColorManager::mainColorDark);
        text->setObjectName(QStringLiteral("noTeams"));
        text->setAlignment(Qt::AlignCenter);
        content_->addStretch(1);
        content_->addWidget(badge, 0, Qt::AlignHCenter);
        content_->addWidget(text);
        content_->addStretch(1);
    } else {
        // An entry that is not an object is drawn as an empty team, with "N/A" and "No Name" in
        // the labels, so the number of cards matches the size of teams_.
        for (const auto& team : teams_)
            content_->addWidget(teamCard(team.is_object() ? team.get_object() : boost::json::object()));
        content_->addStretch(1);
    }
    emit shown();
}

QWidget* TeamsInformationScreen::teamCard(const boost::json::object& team) const
{
    auto* card = new entity::RecordCard;
    card->setObjectName(QStringLiteral("teamInformationCard"));
    card->setLook({.fill = ColorManager::white, .border = QColor(), .radius = 12, .elevation = 1});
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // Builds a round picture for a manager or a member; person may be null. The "image" value is a
    // path below storageUrl_, and without one the address is empty. The initials are set in either
    // case, and they become "?" when the name is missing.
    const auto avatar = [this](const boost::json::object* person, int diameter, int initialsSize) {
        const std::optional<QString> image = textAt(person, "image");
        auto* picture = new account::NetworkImage(image ? storageUrl_ + *image : QString(), account::NetworkImage::Shape::Circle,
                                                  QSize(diameter, diameter));
        picture->setInitials({getInitials(textAt(person, "name")), ColorManager::material::grey300, initialsSize});
        return picture;
    };

    // An absent manager counts as an empty one.
    const boost::json::object* user = objectAt(objectAt(&team, "manager"), "user");
    auto* managerPicture = avatar(user, 60, 28);
    managerPicture->setObjectName(QStringLiteral("managerAvatar"));
    column->addWidget(managerPicture, 0, Qt::AlignHCenter);
    QLabel* managerName = entity::label(textAt(user, "name").value_or(QStringLiteral("N/A")), 15, 600);
    managerName->setObjectName(QStringLiteral("managerName"));
    managerName->setAlignment(Qt::AlignCenter);
    column->addWidget(managerName);
    column->addSpacing(12);

    QLabel* name = entity::label(textAt(&team, "name").value_or(QStringLiteral("No Name")), 20, 700);
    name->setObjectName(QStringLiteral("teamName"));
    name->setContentsMargins(8, 8, 8, 8);
    column->addWidget(entity::box(QStringLiteral("Name"), name, ColorManager::white));
    column->addSpacing(12);

    auto* members = new QWidget;
    auto* rows = new QVBoxLayout(members);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // A team whose "members" is missing or not an array still gets the Members box, with no rows
    // in it.
    if (const auto* list = team.if_contains("members"); list && list->is_array()) {
        for (const auto& entry : list->get_array()) {
            // Null for an entry that is not an object; the row is kept all the same, with "?" as
            // initials and "No Name" as its title.
            const auto* member = entry.if_object();
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("memberRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 8, 8, 8);
            line->setSpacing(16);
            auto* picture = avatar(member, 48, 16);
            picture->setObjectName(QStringLiteral("memberAvatar"));
            line->addWidget(picture);
            QLabel* title = entity::label(textAt(member, "name").value_or(QStringLiteral("No Name")), 15, 500);
            title->setObjectName(QStringLiteral("memberName"));
            // The stretch gives the name the width left over by the picture, which keeps the
            // pictures lined up at the start of each row.
            line->addWidget(title, 1);
            rows->addWidget(row);
        }
    }
    column->addWidget(entity::box(QStringLiteral("Members"), members, ColorManager::white));
    return card;
}
