/*
 * Shows timesheets as a searchable card list, newest first, and one timesheet as a details page
 * with a month calendar and the chosen day's shifts. The helpers in the timesheets namespace turn
 * a record's texts into dates, colours, names and a plan of shifts by day. Tapping a card hands a
 * copy of its record to the details page, which decodes the plan and passes the chosen day's
 * shifts to a list that reuses its tiles. Names and colours come from two separate requests; each
 * reply stores its result and redraws, so until then shifts show as "Unknown" and grey.
 */
#include "modules/timesheet/timesheet_view_screen.h"

#include "Api/api_request.h"
#include "Api/get_list_api.h"
#include "Api/request_support.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/permissions/permissions.h"
#include "shared/assets/asset_names.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/calendar/month_calendar.h"
#include "ui/page_parts.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <algorithm>

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr assets::Asset timesheetsIcon = assets::icons::employeesTeamsTimesheets;

// Tries the form with milliseconds first, then plain ISO. A text that neither can read comes back
// invalid, and the list's sort relies on that to recognise rows without a date.
QDateTime createdAt(const boost::json::object& record)
{
    const QString text = json::textAt(record, "created_at");
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed : QDateTime::fromString(text, Qt::ISODate);
}

// A date text as the calendar takes it; invalid when absent or unreadable.
QDate dateOf(const boost::json::value* value)
{
    if (!value || !value->is_string())
        return {};
    const QString text = json::textOf(*value);
    // The first ten characters are the date, so "2024-05-06T08:15:00" and "2024-05-06" both give 6
    // May 2024.
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    return day;
}

} // namespace

namespace timesheets {

// The match is exact and case-sensitive, and the shown name can differ from the code: "confirmed"
// reads "Published". An empty status also ends as "Unknown", which is why TimesheetCard::bind
// checks that the key exists before it uses the name.
QString getStateName(const QString& status)
{
    static const std::pair<const char*, const char*> table[] = {
        {"new", "New"}, {"in_edit", "In Edit"}, {"confirmed", "Published"}, {"canceled", "Canceled"}};
    for (const auto& [id, name] : table)
        if (status == QLatin1String(id))
            return QString::fromLatin1(name);
    return QStringLiteral("Unknown");
}

// Reads "#rrggbb" as an opaque ARGB number: "#1a2b3c" becomes "ff1a2b3c", that is 0xFF1A2B3C. No
// colour at all and a text that is not hexadecimal both end as the same light grey, 0xFFCCCCCC.
QColor colorOf(const std::optional<QString>& text)
{
    QString hex = text.value_or(QStringLiteral("#cccccc"));
    if (const qsizetype at = hex.indexOf(u'#'); at >= 0)
        hex.replace(at, 1, QStringLiteral("ff"));
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    return ok ? ColorManager::argb(value) : ColorManager::argb(0xFFCCCCCC);
}

// Takes the first letter of at most the first two words: "mary ann lee" gives "MA", a single word
// gives one letter and a blank name gives an empty text. Skipping empty parts keeps double spaces
// from counting as words.
QString getInitials(const QString& name)
{
    const QStringList parts = name.trimmed().split(u' ', Qt::SkipEmptyParts);
    QString initials;
    for (int i = 0; i < std::min<qsizetype>(2, parts.size()); ++i)
        initials += parts[i].left(1).toUpper();
    return initials;
}

// Turns a key such as "Mon May 06 2024" into 6 May 2024. The fixed locale keeps this working when
// the user's system runs in another language; a key of another shape gives an invalid date, which
// decodePlanUtf8 skips.
QDate dayOfKey(const QString& key)
{
    // The server writes the keys with English day and month names.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toDate(key, QStringLiteral("ddd MMM dd yyyy"));
}

QMap<QDate, boost::json::array> decodePlan(const QString& assignment)
{
    // The bytes need a variable of their own because the string_view only points into them and
    // they must last through the call. The parsed plan holds its own storage and does not refer
    // back to them.
    const QByteArray utf8 = assignment.toUtf8();
    return decodePlanUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// Builds the map from day to shifts that the details page reads for both its dots and its tiles.
// Bad input never throws: unreadable JSON gives an empty plan, a bad key or a value that is not an
// array loses just that entry, and the rest is kept.
QMap<QDate, boost::json::array> decodePlanUtf8(std::string_view assignment)
{
    QMap<QDate, boost::json::array> plan;
    // A blank assignment counts as a plan without shifts, so it returns before the parser could
    // report it as an error. An empty text passes this test too.
    if (std::all_of(assignment.begin(), assignment.end(), [](char c) { return QChar::isSpace(uchar(c)); }))
        return plan;
    // One arena holds the decoded plan: it lives while any of its shifts does.
    const boost::json::storage_ptr arena = boost::json::make_shared_resource<boost::json::monotonic_resource>();
    boost::system::error_code error;
    boost::json::value decoded = boost::json::parse(assignment, error, arena);
    if (error || !decoded.is_object()) {
        qCDebug(lcTasks).noquote() << QStringLiteral("Error decoding assignment JSON: ") +
                (error ? QString::fromStdString(error.message()) : QStringLiteral("not an object"));
        return plan;
    }
    // The shifts move out of the decoded document rather than being copied.
    for (auto& [key, value] : decoded.get_object()) {
        const QString text = QString::fromUtf8(key.data(), qsizetype(key.size()));
        const QDate day = dayOfKey(text);
        if (!day.isValid() || !value.is_array()) {
            qCDebug(lcTasks).noquote() << QStringLiteral("Failed to parse date: ") + text;
            continue;
        }
        // Two keys that read as the same day add to one list. Boost.JSON can move a value without
        // copying its contents only between equal memory resources, so a new list is created on
        // the arena the document was parsed into.
        auto at = plan.find(day);
        if (at == plan.end())
            at = plan.insert(day, boost::json::array(arena));
        auto& shifts = *at;
        auto& list = value.get_array();
        // Reserving once matters on a monotonic arena, where a buffer that was outgrown is not
        // reused until the whole arena goes. The size is an upper bound, since entries that are
        // not objects are dropped below; callers rely on each shift being an object.
        shifts.reserve(shifts.size() + list.size());
        for (auto& shift : list)
            if (shift.is_object())
                shifts.push_back(std::move(shift));
    }
    return plan;
}

// Maps an employee's id, as text, to the name to show. An employee with a missing or null name is
// stored as "Unknown"; entries that are not objects are passed over.
QHash<QString, QString> namesById(const boost::json::array& employees)
{
    QHash<QString, QString> names;
    names.reserve(qsizetype(employees.size()));
    for (const auto& entry : employees) {
        const auto* employee = entry.if_object();
        if (!employee)
            continue;
        const auto* name = employee->if_contains("name");
        // The first employee of an id names it.
        const QString id = json::textAt(*employee, "id");
        if (!names.contains(id))
            names.insert(id, name && !name->is_null() ? json::textOf(*name) : QStringLiteral("Unknown"));
    }
    return names;
}

// Works out the calendar's range and the day it opens on. Today is a parameter, so the result
// depends on nothing but the arguments.
Period periodOf(const boost::json::object& timesheet, const QDate& today)
{
    const auto* start = timesheet.if_contains("s_date");
    const auto* end = timesheet.if_contains("e_date");
    const bool notText = (start && !start->is_null() && !start->is_string()) || (end && !end->is_null() && !end->is_string());
    // A date of the wrong JSON kind, such as a number, discards both ends and gives today plus 30
    // days. Null or missing dates do not count as wrong here; they are filled in one by one below.
    if (notText)
        return {today, today.addDays(30), today};
    // Each end falls back on its own. With today 10 June, a start of 1 June and no end, the period
    // runs from 1 June to 10 July.
    Period period;
    period.first = dateOf(start);
    if (!period.first.isValid())
        period.first = today;
    period.last = dateOf(end);
    if (!period.last.isValid())
        period.last = today.addDays(30); // calendar days
    // Today is clamped into the period so that the calendar opens on a day it contains. With today
    // 10 June, a period of 1 to 7 June opens on the 7th and one of 15 to 21 June on the 15th.
    period.focused = today < period.first ? period.first : today > period.last ? period.last : today;
    return period;
}

} // namespace timesheets

// Configures the shared list screen for timesheets, then adds the search field and the way to the
// details page. The permission is read once here and kept in allowed_, so a later change does not
// reach a screen that is already open. The card binder casts without a check, which holds because
// the creator beside it makes TimesheetCard objects.
TimesheetViewScreen::TimesheetViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = QStringLiteral("ActualTimeSheet"),
                         .arrange =
                             [](boost::json::array& rows) {
                                 // Newest first; a row without a readable date goes last.
                                 std::stable_sort(rows.begin(), rows.end(), [](const boost::json::value& a, const boost::json::value& b) {
                                     const QDateTime left = a.is_object() ? createdAt(a.get_object()) : QDateTime();
                                     const QDateTime right = b.is_object() ? createdAt(b.get_object()) : QDateTime();
                                     // When just one of the two has a date, that one goes first;
                                     // comparing the times directly would leave the place of
                                     // undated rows to how an invalid time happens to compare.
                                     if (left.isValid() != right.isValid())
                                         return left.isValid();
                                     // Equal times answer false both ways, so the stable sort
                                     // leaves such rows in the order they came.
                                     return left > right;
                                 });
                             },
                         .failureShowsEmpty = true},
              .iconPath = timesheetsIcon,
              .entityName = QStringLiteral("Timesheet"),
              .showAddButton = false,
              .showEmptyAddButton = false,
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 150,
                       .spacing = 8,
                       .createCard = [](QWidget* parent) { return new TimesheetCard(parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int) { static_cast<TimesheetCard*>(card)->bind(record); }},
              .placeholderHeight = 100,
              .background = ColorManager::white,
          },
          parent)
    , allowed_(PermissionEmployeesAndTeams::actualTimesheetViewAny())
{
    setObjectName(QStringLiteral("TimesheetViewScreen"));
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("timesheetSearch"));
    search_->setPlaceholderText(QStringLiteral("Search by name..."));
    search_->addAction(ui::materialIcon(ui::MaterialIcon::Search, ColorManager::material::grey), QLineEdit::LeadingPosition);
    search_->setMinimumHeight(44);
    setHeaderWidget(search_);
    // The rebuild is needed after each change of the text because the number of hits decides
    // whether the empty view shows.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        proxy()->setSearch(QStringLiteral("name"), text);
        rebuild();
    });
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        // The details page takes the record by value, so it keeps its own copy and does not depend
        // on the list's model afterwards.
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(new TimesheetDetailsScreen(*record));
    });
    // Without the permission start() is not called at all; rebuild() still runs, because it is
    // what hides the list's parts.
    if (allowed_)
        start();
    rebuild();
}

// Runs the base's rebuild first so that the visibility set here has the last word. For a permitted
// user search_ must already sit in a parent widget, which is why the constructor sets the header
// before it calls start() or this.
void TimesheetViewScreen::rebuild()
{
    ModuleListScreen::rebuild();
    if (!allowed_) {
        // Without the permission only the bar and the drawers show.
        for (QWidget* part :
             {static_cast<QWidget*>(search_), static_cast<QWidget*>(emptyView()), placeholder(), static_cast<QWidget*>(grid())})
            if (part)
                part->hide();
        if (search_ && search_->parentWidget())
            search_->parentWidget()->hide();
        return;
    }
    const bool loading = loader()->isLoading();
    // Counts the loader's model, not the filtered proxy. With 12 timesheets and a search that
    // matches none, the field stays visible and the text can be corrected; counting the proxy
    // would hide the field along with the rows.
    const bool hasRows = loader()->model()->rowCount() > 0;
    search_->parentWidget()->setVisible(hasRows && !loading);
    // A search without hits shows the empty view too.
    emptyView()->setVisible(!loading && proxy()->rowCount() == 0);
}

TimesheetCard::TimesheetCard(QWidget* parent)
    : RecordCard(parent)
{
    setObjectName(QStringLiteral("timesheetCard"));
    ui::setRole(this, "timesheet-card");
    setLook({.fill = ColorManager::material::pureWhite, .border = ColorManager::secondColor, .radius = 12, .outside = 4, .elevation = 1});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    name_ = entity::cardText(this, 16, 700, QWIDGETSIZE_MAX, QStringLiteral("cardTitle"));
    top->addWidget(name_, 1);
    date_ = ui::plainLabel({}, this);
    date_->setObjectName(QStringLiteral("date"));
    QFont italic = styles::dmSansFont(11);
    italic.setItalic(true);
    date_->setFont(italic);
    ui::setRole(date_, "timesheet-date");
    top->addWidget(date_);
    column->addLayout(top);
    auto* bottom = new QHBoxLayout;
    status_ = ui::plainLabel({}, this);
    status_->setObjectName(QStringLiteral("status"));
    ui::setRole(status_, "timesheet-status");
    status_->setFixedHeight(30);
    status_->setAlignment(Qt::AlignCenter);
    bottom->addWidget(status_);
    period_ = entity::cardText(this, 13, 500, QWIDGETSIZE_MAX, QStringLiteral("period"));
    period_->setFixedHeight(30);
    ui::setRole(period_->label(), "timesheet-period");
    bottom->addWidget(period_, 1);
    column->addLayout(bottom);
    column->addStretch(1);
}

// Sets every text and the badge state again, since one card may be bound to different records in
// turn and would otherwise keep parts of the last one. The status name goes into the label while
// the raw code goes into the state that styles it.
void TimesheetCard::bind(const boost::json::object& record)
{
    name_->setFullText(json::textAt(record, "name"));
    // Keeps what stands before the "T": "2024-05-06T08:15:00" shows as "2024-05-06".
    date_->setText(json::textAt(record, "created_at").section(u'T', 0, 0));
    const QString status = json::textAt(record, "status");
    status_->setText(record.contains("status") ? timesheets::getStateName(status) : QString());
    // The badge's colour follows the status (grey for any the list does not know).
    ui::setState(status_, "status", status);
    period_->setFullText(json::textAt(record, "s_date") + QStringLiteral(" : ") + json::textAt(record, "e_date"));
    relayout();
}

// Returns the text on the badge, so "Published" rather than the record's "confirmed", and an empty
// text when the record has no status.
QString TimesheetCard::status() const
{
    return status_->text();
}

namespace {

// The ease-in-out curve of the tiles' fades: a cubic from (0.42, 0) to (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

// Starts with the given colour as both the drawn and the target one, so a new tile appears in its
// colour at once and a first bind() with that same colour starts no fade. During a fade shown_
// follows the animation step by step and each step repaints.
ShiftTile::ShiftTile(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , shown_(color)
    , target_(color)
    , fade_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("shiftTile"));
    fade_->setDuration(300);
    fade_->setEasingCurve(easeInOut());
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.value<QColor>();
        update();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    initials_ = ui::plainLabel({}, this);
    initials_->setObjectName(QStringLiteral("initials"));
    initials_->setFixedSize(48, 48);
    initials_->setAlignment(Qt::AlignCenter);
    ui::setRole(initials_, "timesheet-initials");
    row->addWidget(initials_);
    auto* texts = new QVBoxLayout;
    name_ = ui::plainLabel({}, this);
    name_->setObjectName(QStringLiteral("employeeName"));
    name_->setFont(styles::dmSansFont(15, 600));
    texts->addWidget(name_);
    hours_ = ui::plainLabel({}, this);
    hours_->setObjectName(QStringLiteral("hours"));
    ui::setRole(hours_, "timesheet-hours");
    texts->addWidget(hours_);
    row->addLayout(texts, 1);
    overload_ = ui::plainLabel({}, this);
    overload_->setObjectName(QStringLiteral("overload"));
    // Shared by all tiles and made with the first one, since a QPixmap needs the GUI application
    // to exist already.
    static const QPixmap warning = ui::materialPixmap(ui::MaterialIcon::WarningRounded, ColorManager::material::red, 24);
    overload_->setPixmap(warning);
    overload_->hide();
    row->addWidget(overload_);
}

void ShiftTile::bind(const QString& name, const QColor& color, const QString& hours, bool overload)
{
    initials_->setText(timesheets::getInitials(name));
    name_->setText(name);
    hours_->setText(hours);
    overload_->setVisible(overload);
    // Compared with the target, not with the colour drawn now. The details page binds its tiles
    // again after each reply, and a fade already heading for this colour must run on rather than
    // start over.
    if (color == target_)
        return;
    // From the colour drawn now, so a change in the middle of a fade carries on from where it is.
    target_ = color;
    fade_->stop();
    fade_->setStartValue(shown_);
    fade_->setEndValue(color);
    fade_->start();
}

bool ShiftTile::isFading() const
{
    return fade_->state() == QAbstractAnimation::Running;
}

void ShiftTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = shown_;
    // The fill is a tenth as opaque as the border: an alpha of 1.0 becomes 0.1.
    wash.setAlphaF(shown_.alphaF() * 0.1);
    painter.setPen(QPen(shown_, 1));
    painter.setBrush(wash);
    // Moving the edges in by half a pixel keeps the one-pixel border inside the widget, where its
    // outer half would otherwise be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shown_);
    // The circle lies behind the initials, because child widgets paint after their parent. Its
    // size is that of the label, fixed at 48 by 48.
    painter.drawEllipse(initials_->geometry());
}

AnimatedEventList::AnimatedEventList(QWidget* parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("AnimatedEventList"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
}

AnimatedEventList::AnimatedEventList(const boost::json::array& shifts, const QHash<QString, QString>& colors,
                                     const boost::json::array& employees, QWidget* parent)
    : AnimatedEventList(parent)
{
    setShifts(shifts, colors, employees);
}

// Binds existing tiles by position, adds tiles when there are too few and drops the surplus from
// the end. Going from three shifts to one rebinds the first tile, which fades to its new colour,
// and removes the other two. Names and colours are looked up afresh on each call, so calling it
// again with the same shifts is enough to show newly arrived ones.
void AnimatedEventList::setShifts(const boost::json::array& shifts, const QHash<QString, QString>& colors,
                                  const boost::json::array& employees)
{
    // A missing or null time shows as "--", as in "Work: 08:00 - --".
    const auto textOr = [](const boost::json::object& shift, const char* key) {
        const auto* value = shift.if_contains(key);
        return value && !value->is_null() ? json::textOf(*value) : QStringLiteral("--");
    };
    const QHash<QString, QString> names = timesheets::namesById(employees);
    // Counts tiles, not entries: a skipped entry must not leave a gap, and the final value says
    // how many tiles stay.
    qsizetype index = 0;
    for (const auto& entry : shifts) {
        const auto* shift = entry.if_object();
        if (!shift)
            continue;
        const QString id = json::textAt(*shift, "employee_id");
        const auto found = colors.constFind(id);
        const QColor color = timesheets::colorOf(found == colors.cend() ? std::nullopt : std::optional<QString>(*found));
        const auto* overload = shift->if_contains("isOverload");
        // New tiles go to the end of both tiles_ and the layout, which keeps the two in the same
        // order.
        if (index == tiles_.size()) {
            tiles_.append(new ShiftTile(color, this));
            column_->addWidget(tiles_.back());
        }
        tiles_[index++]->bind(names.value(id, QStringLiteral("Unknown")), color,
                              QStringLiteral("Work: ") + textOr(*shift, "start_time") + QStringLiteral(" - ") + textOr(*shift, "end_time"),
                              overload && overload->is_bool() && overload->get_bool());
    }
    while (tiles_.size() > index) {
        ShiftTile* gone = tiles_.takeLast();
        column_->removeWidget(gone);
        // deleteLater() frees the tile once control is back in the event loop, so it is hidden now
        // or it could still be drawn until then.
        gone->hide();
        gone->deleteLater();
    }
}

// Builds the page from the record alone, shows the opening day and then asks for names and
// colours. The initialisers depend on each other: period_ reads record_ after the argument has
// moved into it, and selected_ reads period_, so the class must declare them in that order.
TimesheetDetailsScreen::TimesheetDetailsScreen(boost::json::object timesheet, QWidget* parent)
    : QWidget(parent)
    , record_(std::move(timesheet))
    , period_(timesheets::periodOf(record_, Clock::now().date()))
    , selected_(period_.focused)
{
    setObjectName(QStringLiteral("TimesheetDetailsScreen"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorManager::white);
    setPalette(palette);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new DetailsAppBar({.title = record_.contains("name") ? json::textAt(record_, "name") : QStringLiteral("Timesheet"),
                                       .backScreenBuilder = [] { return routes::create(route::TimesheetViewScreen); },
                                       .showEditButton = false},
                                      this));
    const ui::ScrollingColumn scrolling = ui::scrollingColumn(this, 16, 12);
    QVBoxLayout* column = scrolling.column;
    QWidget* body = column->parentWidget();
    page->addWidget(scrolling.scroll, 1);

    // The information card: status, period and creation date.
    auto* info = new QFrame(body);
    info->setObjectName(QStringLiteral("infoCard"));
    ui::setRole(info, "timesheet-info");
    auto* infoColumn = new QVBoxLayout(info);
    const QString status = json::textAt(record_, "status");
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(ui::plainLabel(QStringLiteral("Status"), info));
    auto* statusText = ui::plainLabel(timesheets::getStateName(status), info);
    statusText->setObjectName(QStringLiteral("status"));
    ui::setRole(statusText, "timesheet-status-text");
    ui::setState(statusText, "status", status);
    statusRow->addStretch(1);
    statusRow->addWidget(statusText);
    infoColumn->addLayout(statusRow);
    const auto dateOr = [this](const char* key) { return json::textOr(record_, key, QStringLiteral("N/A")); };
    auto* formRow = new QHBoxLayout;
    formRow->addWidget(ui::plainLabel(QStringLiteral("Form"), info));
    formRow->addStretch(1);
    auto* formText = ui::plainLabel(dateOr("s_date") + QStringLiteral(" to ") + dateOr("e_date"), info);
    formText->setObjectName(QStringLiteral("form"));
    formRow->addWidget(formText);
    infoColumn->addLayout(formRow);
    auto* line = new QFrame(info);
    line->setFrameShape(QFrame::HLine);
    infoColumn->addWidget(line);
    auto* created = ui::plainLabel(QStringLiteral("🕒 ") + json::textAt(record_, "created_at").section(u'T', 0, 0), info);
    created->setObjectName(QStringLiteral("created"));
    infoColumn->addWidget(created, 0, Qt::AlignTrailing);
    column->addWidget(info);

    calendar_ = new MonthCalendar(body);
    calendar_->setRange(period_.first, period_.last);
    calendar_->setFocusedDay(period_.focused);
    calendar_->setSelectedDay(selected_);
    calendar_->setLook({.dotSize = 8,
                        .dotGap = 2,
                        .wrapDots = true,
                        .today = ColorManager::mainColorWhite,
                        .selected = ColorManager::primaryBTNColorYellow});
    // The function reads plan_, colors_ and names_ when it is called instead of copying them here,
    // as all three are filled later. Each shift of the day gives one dot, with the employee's name
    // beside its colour.
    calendar_->setMarkers([this](const QDate& day) {
        QList<MonthCalendar::Marker> markers;
        for (const auto& entry : _getEventsForDay(day)) {
            // as_object() throws on any other kind of value; this holds because decodePlanUtf8
            // keeps nothing but objects.
            const QString id = json::textAt(entry.as_object(), "employee_id");
            const auto found = colors_.constFind(id);
            markers.append({timesheets::colorOf(found == colors_.cend() ? std::nullopt : std::optional<QString>(*found)),
                            names_.value(id, QStringLiteral("Unknown"))});
        }
        return markers;
    });
    // A tap needs no request, since the whole plan is already in memory. dayList_ has to change
    // before showDay(), which draws from it.
    connect(calendar_, &MonthCalendar::dayTapped, this, [this](const QDate& day, const QDate& focused) {
        selected_ = day;
        calendar_->setSelectedDay(day);
        calendar_->setFocusedDay(focused);
        dayList_ = _getEventsForDay(day);
        showDay();
    });
    column->addWidget(calendar_);
    noEntries_ = ui::plainLabel(QStringLiteral("No timesheet entries"), body);
    noEntries_->setObjectName(QStringLiteral("noEntries"));
    noEntries_->setAlignment(Qt::AlignCenter);
    column->addWidget(noEntries_);
    events_ = new AnimatedEventList(body);
    column->addWidget(events_);
    column->addStretch(1);

    const auto* assignment = record_.if_contains("assignment");
    // A text is parsed straight from its UTF-8 bytes, without a conversion to QString and back.
    // Other kinds of value go through their text form.
    plan_ = assignment && assignment->is_string() ? timesheets::decodePlanUtf8(assignment->get_string())
                                                  : timesheets::decodePlan(json::textAt(record_, "assignment"));
    dayList_ = _getEventsForDay(period_.focused);
    showDay();
    // A QCoro task runs at once up to its first wait, so these calls come last, when the widgets
    // and dayList_ that showDay() uses are in place. The replies may arrive in either order, as
    // each fills members of its own.
    detach(fetchEmployees());
    detach(getColorEmployees());
}

// Returns a reference into plan_, or to one shared empty array for a day without shifts.
// constFind() adds no entry for such a day, and the reference holds as long as plan_ is unchanged.
const boost::json::array& TimesheetDetailsScreen::_getEventsForDay(const QDate& day) const
{
    static const boost::json::array none;
    const auto found = plan_.constFind(day);
    return found == plan_.cend() ? none : *found;
}

void TimesheetDetailsScreen::showDay()
{
    // The list stays and rebinds its tiles; an empty day drops them, so the next day's tiles show at once.
    events_->setShifts(dayList_, colors_, employees_);
    events_->setVisible(!dayList_.empty());
    noEntries_->setVisible(dayList_.empty());
    // The dots take their colours and names from members that may just have changed, so the
    // calendar is repainted too.
    calendar_->update();
}

QCoro::Task<> TimesheetDetailsScreen::fetchEmployees()
{
    // The page can be closed while the request runs. The QPointer then turns null, and no member
    // may be touched after the wait before it has been checked.
    QPointer<TimesheetDetailsScreen> self(this);
    auto reading = GetListApi::getEmployees(GetListApi::silent);
    const LookupList list = co_await reading;
    if (!self)
        co_return;
    employees_ = list.items;
    // The dots look names up in names_, while the tiles get theirs from employees_ through
    // setShifts(); both must be renewed together or the two would disagree.
    names_ = timesheets::namesById(employees_);
    showDay();
}

// Loads the colour of each employee. A status other than 200 or a body that is not an array is
// logged and leaves colors_ as it was, so the shifts stay grey and the page remains usable.
QCoro::Task<> TimesheetDetailsScreen::getColorEmployees()
{
    QPointer<TimesheetDetailsScreen> self(this);
    net::HttpRequest request("GET", QUrl(api::baseUrl() + QStringLiteral("getColorEmployees")));
    request.bearer(api::storedToken()).header("Accept", "application/json").withTimeout(GetListApi::timeout);
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!self)
        co_return;
    const auto reply = response.isStatus(200) ? response.json() : std::nullopt;
    if (!reply || !reply->is_array()) {
        qCDebug(lcTasks).noquote() << QStringLiteral("Error fetching employees: ") +
                (response.hasStatus() ? QStringLiteral("Failed to load users") : response.errorText);
        co_return;
    }
    QHash<QString, QString> colors;
    for (const auto& entry : reply->get_array()) {
        const auto* pair = entry.if_object();
        const auto* id = pair ? pair->if_contains("employee_id") : nullptr;
        const auto* color = pair ? pair->if_contains("color") : nullptr;
        // A numeric employee id is read as its text; an entry without a colour text is skipped.
        if (!id || !(id->is_string() || id->is_number()) || !color || !color->is_string())
            continue;
        // A later entry for the same employee replaces an earlier one, the reverse of namesById(),
        // where the first one counts.
        colors.insert(json::textOf(*id), json::textOf(*color));
    }
    // The whole map is replaced at once after the reply has been read, and the redraw then lets
    // tiles already on show fade from grey to their new colours.
    colors_ = std::move(colors);
    showDay();
}
