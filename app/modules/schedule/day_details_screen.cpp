/*
 * Shows the schedule from a chosen day on: events are grouped by date, and each date gets a band
 * with its cards below. The constructor does the building and picks one of three card makers by
 * the event's type; a change of locale later renews the bands' texts. A reminder's button runs
 * openReminder(), which tries to fetch the whole ticket or task and then opens the screen that
 * reminderTarget() picks. A reminder without a record leads to a page with a link button instead.
 */
#include "modules/schedule/day_details_screen.h"

#include "Api/whole_record.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/task/task_parts.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/drawer/cubit_app_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Tries a date and time with milliseconds, then without, then the first ten characters, so
// "2024-05-03, noon" still gives 3 May. The date is the one written, not turned into local time:
// "2024-05-03T23:30:00Z" stays 3 May everywhere. An unreadable text gives an invalid date, which
// the constructor leaves out.
QDate dayOf(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (parsed.isValid())
        return parsed.date();
    return QDate::fromString(text.left(10), Qt::ISODate);
}

// A card with a coloured edge at the start, a bold title and a subtitle, and something at the end.
QWidget* card(const char* edge, const QString& title, const QString& subtitle, QWidget* end, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("eventCard"));
    ui::setRole(frame, "schedule-card");
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 12, 0);
    auto* bar = new QFrame(frame);
    bar->setFixedWidth(6);
    ui::setRole(bar, "schedule-card-edge");
    ui::setState(bar, "kind", QString::fromLatin1(edge));
    row->addWidget(bar);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(8, 10, 8, 10);
    auto* heading = ui::plainLabel(title, frame);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setFont(styles::dmSansFont(15, 700));
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* sub = ui::plainLabel(subtitle, frame);
        sub->setObjectName(QStringLiteral("cardSubtitle"));
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    // Adding it to the row makes the card its owner, so callers may pass a widget without a
    // parent, or null for nothing.
    if (end)
        row->addWidget(end);
    return frame;
}

// The page of a reminder that only has a link: a bar and the "Open Link" button.
QWidget* linkPage(const QString& url)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("openLinkPage"));
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new EditAppBar(QStringLiteral("Open Link"), page));
    auto* button = new QPushButton(QStringLiteral("Open Link"), page);
    button->setObjectName(QStringLiteral("openLink"));
    column->addStretch(1);
    column->addWidget(button, 0, Qt::AlignCenter);
    column->addStretch(1);
    QObject::connect(button, &QPushButton::clicked, page, [page, url] {
        // The values go in as parameters, not captures: a coroutine's frame keeps its parameters,
        // whereas captures live in the lambda object, which is gone once this statement ends.
        detach([](QPointer<QWidget> self, QString address) -> QCoro::Task<> {
            // Taken before the wait, while the page is sure to exist.
            const ui::NoticeOwner owner = ui::NoticeOwner::of(self);
            auto opening = platform::openWebAddress(QUrl(address));
            const bool opened = co_await opening;
            if (self && !opened) {
                ui::SnackBar bar;
                bar.text = QStringLiteral("Could not open the link");
                ui::showSnackBar(owner, bar);
            }
        }(page, url));
    });
    return page;
}

// The record of `model` a reminder leads to, whole: a reminder holds only a part of it ({"id", "name"}),
// which the details would show and an edit from them would send back as if it were all. The part itself
// when the record cannot be read.
QCoro::Task<boost::json::object> wholeRecord(QString model, boost::json::object part)
{
    const auto* id = part.if_contains("id");
    QString idText;
    if (id && !id->is_null())
        idText = json::textOf(*id);
    auto reading = api::readWholeRecord(model, idText, session::Work::now());
    std::optional<boost::json::object> whole = co_await std::move(reading);
    if (!whole)
        co_return part;
    co_return std::move(*whole);
}

// A reminder's button: the screen it leads to, on the whole record; the button rests meanwhile.
QCoro::Task<> openReminder(QPointer<QWidget> screen, QPointer<QPushButton> button, boost::json::object data)
{
    if (const auto* item = data.if_contains("item"); item && item->is_object()) {
        // Keeps a second click from starting a second fetch. The button is used unchecked because
        // nothing has been awaited since the click.
        button->setEnabled(false);
        // A model other than "Task" counts as a ticket, as it does in reminderTarget() and on the
        // button.
        const QString model = json::textAt(data, "model") == QLatin1String("Task") ? QStringLiteral("Task") : QStringLiteral("Ticket");
        auto reading = wholeRecord(model, item->get_object());
        boost::json::object whole = co_await std::move(reading);
        // Without the screen there is nowhere to navigate from. The button is checked apart from
        // it, since its loss only makes the enabling needless.
        if (!screen)
            co_return;
        if (button)
            button->setEnabled(true);
        data["item"] = std::move(whole);
    }
    detach(components::navigateTo(screen, DayDetailsScreen::reminderTarget(data)));
}

} // namespace

// events_ takes over the array before the body runs. The grouping keeps pointers into it, so it
// must not change while the cards are built.
DayDetailsScreen::DayDetailsScreen(QDate day, boost::json::array events, QWidget* parent)
    : QWidget(parent)
    , day_(day)
    , events_(std::move(events))
{
    setObjectName(QStringLiteral("DayDetailsScreen"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new EditAppBar(QStringLiteral("My Schedule"), this));

    // Group by calendar day, in event order; days before the chosen one are left out.
    QMap<QDate, QList<const boost::json::object*>> byDay;
    // QMap sorts its keys, so days ascend whatever the order of the events. With 3 May chosen,
    // events on 5, 2, 3 and 5 May give the days 3 and 5, the latter with two cards. An entry that
    // is no object or has no readable date is dropped.
    for (const auto& entry : events_) {
        const auto* event = entry.if_object();
        const QDate date = event ? dayOf(json::textAt(*event, "date")) : QDate();
        if (date.isValid() && date >= day_)
            byDay[date].append(event);
    }
    days_ = byDay.keys();
    if (days_.isEmpty()) {
        auto* none = ui::plainLabel(QStringLiteral("No upcoming data from this day."), this);
        none->setObjectName(QStringLiteral("noUpcoming"));
        none->setAlignment(Qt::AlignCenter);
        page->addWidget(none, 1);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    ui::setRole(body, "schedule-day-body");
    body->setObjectName(QStringLiteral("dayBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 32);
    column->setSpacing(8);
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        // Left blank until nameDays(). Bands are added in the order of days_, so both lists share
        // an index.
        auto* band = ui::plainLabel({}, body);
        bands_.append(band);
        band->setObjectName(QStringLiteral("dayBand"));
        band->setFont(styles::dmSansFont(16, 700));
        band->setContentsMargins(16, 10, 16, 10);
        ui::setRole(band, "schedule-day-band");
        column->addWidget(band);
        for (const boost::json::object* event : it.value()) {
            const QString type = json::textAt(*event, "type");
            const auto* data = event->if_contains("data");
            // values is a reference, so the object standing for missing data needs a name and has
            // to outlive the making of the card.
            const boost::json::object empty;
            const boost::json::object& values = data && data->is_object() ? data->get_object() : empty;
            // A type other than "reminder" and "time_off", a missing one included, is drawn as a
            // shift.
            QWidget* shown = type == QLatin1String("reminder") ? getReminderCart(values)
                : type == QLatin1String("time_off")            ? getCardInfo(values)
                                                               : getTimeSheetCard(values);
            auto* row = new QHBoxLayout;
            row->setContentsMargins(16, 0, 16, 0);
            row->addWidget(shown);
            column->addLayout(row);
        }
    }
    column->addStretch(1);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    nameDays();
}

// Day and month names follow the widget's locale: 2024-05-03 reads "Friday, May 3" in English. The
// order of the parts is fixed by the pattern.
void DayDetailsScreen::nameDays()
{
    const QLocale language = locale();
    for (qsizetype i = 0; i < bands_.size(); ++i)
        bands_[i]->setText(language.toString(days_[i], QStringLiteral("dddd, MMMM d")));
}

// Only the bands' texts are redone, as the grouping does not depend on the language. The base
// class still gets the event.
void DayDetailsScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        nameDays();
    QWidget::changeEvent(event);
}

// Splits at single spaces and keeps the empty pieces, so double spaces survive the join. The rest
// of each word is lowered: "SICK leave" becomes "Sick Leave".
QString DayDetailsScreen::capitalizeEachWord(const QString& text)
{
    if (text.isEmpty())
        return text;
    QStringList words = text.split(u' ');
    for (QString& word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

QString DayDetailsScreen::reasonFromTimeOff(const boost::json::object& data)
{
    return tasks::reasonOf(data.if_contains("availability"));
}

// Only a JSON true counts as overload; a missing key, a null, the number 1 or the text "true"
// reads "Overload : False".
QWidget* DayDetailsScreen::getTimeSheetCard(const boost::json::object& data)
{
    const auto* overload = data.if_contains("is_overload");
    const bool isOverload = overload && overload->is_bool() && overload->get_bool();
    auto* flag = ui::plainLabel(QStringLiteral("Overload : ") +
                                capitalizeEachWord(isOverload ? QStringLiteral("true") : QStringLiteral("false")));
    flag->setObjectName(QStringLiteral("overload"));
    ui::setRole(flag, "schedule-overload");
    ui::setState(flag, "overload", isOverload);
    return card("shift",
                QStringLiteral("Shift starts from ") + json::textAt(data, "start_time") + QStringLiteral(" to ") +
                    json::textAt(data, "end_time"),
                {}, flag, this);
}

// Type "sick leave" with status "approved" reads "Time Off for Sick Leave is Approved". An empty
// reason makes card() leave out the subtitle.
QWidget* DayDetailsScreen::getCardInfo(const boost::json::object& data)
{
    return card("timeoff",
                QStringLiteral("Time Off for ") + capitalizeEachWord(json::textAt(data, "type")) + QStringLiteral(" is ") +
                    capitalizeEachWord(json::textAt(data, "status")),
                reasonFromTimeOff(data), nullptr, this);
}

// The item is looked at first: without an object there, the model plays no part and the link page
// is returned.
QWidget* DayDetailsScreen::reminderTarget(const boost::json::object& data)
{
    const auto* item = data.if_contains("item");
    if (!item || !item->is_object())
        return linkPage(json::textAt(data, "url"));
    if (json::textAt(data, "model") == QLatin1String("Task"))
        return new CubitAppScope(routes::create(route::TaskDetailsScreen, *item));
    return new CubitAppScope(routes::create(route::TicketDetailsScreen, *item));
}

QWidget* DayDetailsScreen::getReminderCart(const boost::json::object& data)
{
    auto* end = new QWidget;
    auto* column = new QVBoxLayout(end);
    column->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(
        json::textAt(data, "model") == QLatin1String("Task") ? QStringLiteral("To Task") : QStringLiteral("To Ticket"), end);
    button->setObjectName(QStringLiteral("reminderButton"));
    button->setMinimumSize(100, 20);
    ui::setRole(button, "schedule-reminder-button");
    column->addWidget(button);
    column->addWidget(ui::plainLabel(QStringLiteral("Remind at ") + json::textAt(data, "remind_at_date"), end));
    // data is copied into the handler because it may refer to the constructor's local empty
    // object, which is gone by the time of a click. openReminder() takes a copy of its own, so
    // putting the whole record into it leaves this one as it was for the next click.
    connect(button, &QPushButton::clicked, this, [this, button, values = data] { detach(openReminder(this, button, values)); });
    return card("reminder", json::textAt(data, "model") + QStringLiteral(" Reminder"), json::textAt(data, "description"), end, this);
}
