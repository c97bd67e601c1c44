#include "shared/forms/form_screen.h"

#include "Api/api_request.h"
#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "core/cache_events.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/detach.h"
#include "shared/forms/input_lock.h"
#include "shared/forms/stored_rows.h"
#include "shared/list/entity_parts.h"
#include "shared/local/hive_service.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "widgets/drawer/cubit_app_scope.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDebug>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <utility>

FormScreen::FormScreen(QWidget* parent)
    : QWidget(parent)
    , lock_(std::make_unique<forms::InputLock>(this))
{
    ui::WheelGuard::install();
}

FormScreen::~FormScreen() = default;

bool FormScreen::takesInput() const
{
    return !lock_->isLocked();
}

QStringList FormScreen::pending() const
{
    QStringList names(pending_.begin(), pending_.end());
    names.sort();
    return names;
}

QVBoxLayout* FormScreen::page(QWidget* bar, const QString& objectName, int margin)
{
    return entity::scrollingPage(this, bar, objectName, margin);
}

void FormScreen::setSaveControl(entity::SendButton* button)
{
    sendButton_ = button;
    updateSaveControl();
}

void FormScreen::setSaveControl(QAbstractButton* button)
{
    button_ = button;
    updateSaveControl();
}

void FormScreen::hold(const QString& what)
{
    const bool wasReady = isReady();
    pending_.insert(what);
    updateSaveControl();
    if (wasReady)
        emit readyChanged(false);
}

void FormScreen::release(const QString& what)
{
    if (!pending_.remove(what))
        return;
    updateSaveControl();
    if (isReady())
        emit readyChanged(true);
}

void FormScreen::updateSaveControl()
{
    // A stored save of a closing form: no second save while it closes.
    const bool busy = saving_ || closing_;
    if (sendButton_) {
        sendButton_->setSaving(busy);
        sendButton_->button()->setEnabled(isReady());
    }
    if (button_)
        button_->setEnabled(isReady() && !busy);
}

void FormScreen::setSaving(bool saving)
{
    saving_ = saving;
    updateSaveControl();
    lock_->setLocked((saving_ || closing_) && closesWhenStored());
}

const boost::json::object& FormScreen::sending(boost::json::object record)
{
    sent_ = std::move(record);
    return sent_;
}

void FormScreen::filled()
{
    filled([this] { return body(); });
}

void FormScreen::filled(std::function<boost::json::object()> read)
{
    read_ = std::move(read);
    filled_ = shownNow();
}

boost::json::object FormScreen::shownNow()
{
    // As the fields hold it: no key goes back as stored while this is read.
    boost::json::object counted = std::exchange(filled_, {});
    const auto restore = qScopeGuard([this, &counted] { filled_ = std::move(counted); });
    return read_();
}

void FormScreen::keepUntouched(boost::json::object& fields) const
{
    if (edited_)
        forms::keepUntouched(rules_, *edited_, filled_, fields);
}

void FormScreen::setRecordModel(QString model, std::optional<boost::json::object> edited)
{
    model_ = std::move(model);
    if (edited)
        setEdited(std::move(*edited));
}

const boost::json::object& FormScreen::storedRecord() const
{
    static const boost::json::object none;
    return edited_ ? *edited_ : none;
}

void FormScreen::setEdited(boost::json::object record)
{
    shown_ = record;
    edited_ = std::move(record);
}

QCoro::Task<WriteOutcome> FormScreen::write()
{
    const QString token = api::storedToken();
    if (!edited_)
        return CrudApi::create(token, model_, sending(body()));
    boost::json::object fields = body();
    keepUntouched(fields);
    return CrudApi::edit(token, model_, json::textOr(*edited_, "id"), sending(std::move(fields)));
}

ui::WriteNotice FormScreen::notice() const
{
    return edited_ ? ui::WriteNotice::updated(model_) : ui::WriteNotice::created(model_);
}

forms::OutcomeTeller FormScreen::outcomeTeller() const
{
    return [words = notice()](const ui::NoticeOwner& where, const WriteOutcome& outcome) { ui::showWriteOutcome(where, outcome, words); };
}

void FormScreen::showOutcome(const WriteOutcome& outcome)
{
    if (const forms::OutcomeTeller tell = outcomeTeller())
        tell(saveOwner_ ? *saveOwner_ : ui::NoticeOwner::of(this), outcome);
}

void FormScreen::finish(const boost::json::object& record)
{
    emit stored(record);
    if (!closesWhenStored())
        return;
    QPointer<FormScreen> self(this);
    auto* navigator = ui::Navigator::of(this);
    if (navigator && navigator->removeRouteOf(this, forms::popValueOf(record)))
        return;
    if (self)
        stayedOpen(); // nowhere to close from (the only screen)
}

void FormScreen::stayedOpen()
{
    if (!closing_)
        return;
    closing_ = false;
    setSaving(saving_);
}

namespace {

// Whether a reply's record is another record than the one edited: it names an id, and not that one.
bool namesAnother(const boost::json::object& replied, const boost::json::object& edited)
{
    const auto* named = replied.if_contains("id");
    const auto* opened = edited.if_contains("id");
    if (!named || named->is_null() || !opened || opened->is_null())
        return false;
    return json::textOf(*named) != json::textOf(*opened);
}

// Whether the widget lies in a route of its navigator.
bool onStack(const QWidget* widget)
{
    const ui::Navigator* navigator = ui::Navigator::of(widget);
    if (!navigator)
        return false;
    const QList<QWidget*> screens = navigator->screens();
    return std::any_of(screens.begin(), screens.end(),
                       [widget](const QWidget* screen) { return screen && (screen == widget || screen->isAncestorOf(widget)); });
}

// A save that could not be made for the exception being handled: what the user is told, and the log.
WriteOutcome notSent()
{
    QString what = QStringLiteral("unknown error");
    try {
        throw;
    } catch (const std::exception& error) {
        what = QString::fromUtf8(error.what());
    } catch (...) {
    }
    qWarning().noquote() << QStringLiteral("A form could not send its record: %1").arg(what);
    return WriteOutcome::notReachedFor(QStringLiteral("the form could not send it. Please try again."));
}

} // namespace

QCoro::Task<> FormScreen::submit()
{
    if (saving_ || closing_ || !isReady())
        co_return;
    QPointer<FormScreen> self(this);
    // Whatever a check, the building of the record or its sending throws ends the save as not sent: the
    // form stays usable with its input, and says so.
    try {
        if (!validate())
            co_return;
    } catch (...) {
        showOutcome(notSent());
        co_return;
    }
    // Where and how the outcome is told, however the form is left meanwhile.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    const forms::OutcomeTeller tell = outcomeTeller();
    saveOwner_ = startedBy;
    setSaving(true);
    sent_ = {};
    // What this save sends as the fields hold it: untouched once stored. Whatever is typed from now on is
    // a change the next save sends.
    std::optional<boost::json::object> sentAsShown;
    // The cached pages the write brings up to date once stored: where the record is read back as stored.
    auto refreshed = std::make_shared<QStringList>();
    const QMetaObject::Connection watching = connect(&CacheEvents::instance(), &CacheEvents::stored, this, [refreshed](const QString& key) {
        if (!refreshed->contains(key))
            refreshed->append(key);
    });
    WriteOutcome outcome;
    try {
        if (read_)
            sentAsShown = shownNow();
        QCoro::Task<WriteOutcome> writing = write();
        outcome = co_await std::move(writing);
    } catch (...) {
        outcome = notSent();
    }
    if (!self) {
        // Left while the save was on its way: told on the screen below (nothing after a sign-out). A save
        // that stopped because the form went sent nothing, and has nothing to tell.
        if (tell && !outcome.cancelled)
            tell(startedBy, outcome);
        co_return;
    }
    disconnect(watching);
    // A closing form stays as it was sent until it has closed.
    closing_ = outcome.stored() && closesWhenStored();
    setSaving(false);
    // Told for the save's own screen and session, also by a form left but not deleted yet.
    showOutcome(outcome);
    saveOwner_.reset();
    if (!outcome.stored())
        co_return;
    // The reply's record counts only when it is the record edited: one that names another id is taken
    // as a bare acknowledgement, and what was sent counts as stored.
    if (const auto* named = forms::replyRecord(outcome); edited_ && named && namesAnother(*named, *edited_))
        outcome.reply = {};
    const auto* replied = forms::replyRecord(outcome);
    const boost::json::value* id = shown_.if_contains("id");
    if (!id || id->is_null())
        id = sent_.if_contains("id");
    if ((!id || id->is_null()) && replied)
        id = replied->if_contains("id");
    // The model written: the form's own, else the one the sent record names.
    QString model = model_.isEmpty() ? writtenModel_ : model_;
    if (model.isEmpty())
        model = json::textOr(sent_, "model", QString());
    const std::optional<boost::json::object> reread = id && !id->is_null() ? forms::cachedRow(*refreshed, model, json::textOf(*id), sent_)
                                                                           : std::nullopt;
    boost::json::object record = forms::shownAfterWrite(shown_, sent_, outcome, reread, known());
    if (edited_) {
        // What the server now holds: each key the reply's record names as it names it, else as sent; the
        // id stays the one opened, whatever the reply names (the form edits the record it was opened on).
        for (auto& [key, value] : forms::storedFrom(sent_, outcome))
            if (key != "id")
                (*edited_)[key] = std::move(value);
        shown_ = record;
        if (const auto* opened = edited_->if_contains("id"))
            shown_["id"] = *opened;
    }
    // A form that stays open edits the record as now stored, and what this save sent is untouched.
    if (sentAsShown)
        filled_ = std::move(*sentAsShown);
    const bool wasOnStack = onStack(this);
    finish(record);
    // A form that did not close (nowhere to close from, its close refused) is usable again; one that
    // closes later holds its progress meanwhile.
    if (self && closing_ && !saving_ && (!wasOnStack || onStack(this)))
        stayedOpen();
}

namespace forms {

QVariant popValueOf(const boost::json::object& record)
{
    return QVariant::fromValue(record);
}

std::optional<boost::json::object> storedRecord(const QVariant& popValue)
{
    if (popValue.metaType() != QMetaType::fromType<boost::json::object>())
        return std::nullopt;
    return popValue.value<boost::json::object>();
}

void showFresh(QWidget* current, QWidget* fresh)
{
    QPointer<QWidget> screen(current);
    QTimer::singleShot(0, fresh, [screen, fresh] {
        ui::Navigator* navigator = screen ? ui::Navigator::of(screen) : nullptr;
        if (!navigator) {
            delete fresh;
            return;
        }
        QWidget* route = nullptr;
        for (QWidget* candidate : navigator->screens())
            if (candidate == screen || candidate->isAncestorOf(screen))
                route = candidate;
        if (!route || route != navigator->topScreen()) {
            delete fresh;
            return;
        }
        QWidget* replacement = fresh;
        if (qobject_cast<CubitAppScope*>(route))
            replacement = new CubitAppScope(fresh);
        auto replacing = navigator->pushReplacement(replacement);
        Q_UNUSED(replacing);
    });
}

const boost::json::object* replyRecord(const WriteOutcome& outcome)
{
    if (const auto* data = outcome.reply.if_contains("data"); data && data->is_object())
        return &data->get_object();
    if (outcome.reply.empty() || outcome.reply.contains("status") || outcome.reply.contains("message"))
        return nullptr; // a bare acknowledgement, not a record
    return &outcome.reply;
}

boost::json::object storedFrom(const boost::json::object& sent, const WriteOutcome& outcome)
{
    boost::json::object record = sent;
    if (const auto* fields = replyRecord(outcome))
        for (const auto& [key, value] : *fields)
            record[key] = value;
    return record;
}

namespace {

enum class Shape { Null, Flag, Scalar, List, Record };

Shape shapeOf(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return Shape::Null;
    case boost::json::kind::bool_:
        return Shape::Flag;
    case boost::json::kind::array:
        return Shape::List;
    case boost::json::kind::object:
        return Shape::Record;
    default:
        return Shape::Scalar; // a number or a text
    }
}

// The record with the id among `records` (by the id's text).
const boost::json::object* recordWithId(const boost::json::array& records, const QString& id)
{
    for (const auto& known : records)
        if (const auto* object = known.if_object(); object && object->contains("id") && json::textOf(object->at("id")) == id)
            return object;
    return nullptr;
}

// Ids sent for a list read as records with an "id": each id as the record read with it, else as the one
// known with it, or {"id"} alone.
std::optional<boost::json::array> asReadRecords(const boost::json::value& sent, const boost::json::value& read,
                                                const boost::json::array& known)
{
    const auto* ids = sent.if_array();
    const auto* records = read.if_array();
    if (!ids || !records || records->empty() || !records->front().is_object() || !records->front().get_object().contains("id"))
        return std::nullopt;
    boost::json::array shown;
    for (const auto& id : *ids) {
        if (id.is_structured() || id.is_null())
            return std::nullopt;
        const QString wanted = json::textOf(id);
        const boost::json::object* entry = recordWithId(*records, wanted);
        if (!entry)
            entry = recordWithId(known, wanted);
        shown.push_back(entry ? *entry : boost::json::object{{"id", id}});
    }
    return shown;
}

} // namespace

bool sameShape(const boost::json::value& sent, const boost::json::value& read)
{
    const Shape was = shapeOf(read);
    if (was == Shape::Null || sent.is_null())
        return true;
    if (shapeOf(sent) != was)
        return false;
    if (was != Shape::List)
        return true;
    const auto& readList = read.get_array();
    const auto& sentList = sent.get_array();
    if (readList.empty() || sentList.empty())
        return true;
    // Entries of the kind the list is read with (the first entry read says which).
    const Shape entry = shapeOf(readList.front());
    return std::all_of(sentList.begin(), sentList.end(), [entry](const boost::json::value& item) {
        return entry == Shape::Null || shapeOf(item) == entry || item.is_null();
    });
}

std::optional<boost::json::object> cachedRow(const QStringList& keys, const QString& model, const QString& id,
                                             const boost::json::object& sent)
{
    std::optional<boost::json::object> best;
    int bestScore = -1;
    for (const QString& key : keys) {
        if (model.isEmpty() || !isPageOf(key, model))
            continue; // another model's row may hold the same id
        const std::shared_ptr<const boost::json::value> entry = HiveService::shared(key);
        const auto* rows = entry ? ModuleEntry::rows(*entry) : nullptr;
        if (!rows)
            continue;
        for (const auto& row : *rows) {
            const auto* record = row.if_object();
            const auto* rowId = record ? record->if_contains("id") : nullptr;
            if (!rowId || rowId->is_null() || json::textOf(*rowId) != id)
                continue;
            int score = 0;
            for (const auto& [name, value] : sent)
                score += name != "model" && name != "id" && record->contains(name);
            if (score > bestScore) {
                bestScore = score;
                best = *record;
            }
        }
    }
    return best;
}

boost::json::object shownAfterWrite(const boost::json::object& opened, const boost::json::object& sent, const WriteOutcome& outcome,
                                    const std::optional<boost::json::object>& reread, const boost::json::array& known)
{
    boost::json::object record = opened;
    if (reread)
        for (const auto& [key, value] : *reread)
            record[key] = value;
    const boost::json::object* replied = replyRecord(outcome);
    for (const auto& [key, value] : sent) {
        if ((replied && replied->contains(key)) || (reread && reread->contains(key)))
            continue;
        const auto* read = opened.if_contains(key);
        if (!read || sameShape(value, *read)) {
            record[key] = value;
            continue;
        }
        // Read in another shape than sent: what was sent in the shape read, where that is plain (a flag
        // read as 1 or 0, records with an "id" sent as their ids); else the value read stays.
        if (value.is_bool() && (read->is_int64() || read->is_uint64()))
            record[key] = value.get_bool() ? 1 : 0;
        else if (auto records = asReadRecords(value, *read, known))
            record[key] = std::move(*records);
    }
    if (replied)
        for (const auto& [key, value] : *replied)
            record[key] = value;
    return record;
}

} // namespace forms

namespace ui {

void WheelGuard::install()
{
    static QPointer<WheelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::Polish) {
        // A box that took focus from the wheel would take the wheel too.
        auto* widget = static_cast<QWidget*>(watched);
        if ((qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The line edit inside an editable drop-down or a spin box counts as the box.
    QWidget* box = widget;
    if (!qobject_cast<QComboBox*>(box) && !qobject_cast<QAbstractSpinBox*>(box))
        box = widget->isWindow() ? nullptr : widget->parentWidget();
    if (!box || (!qobject_cast<QComboBox*>(box) && !qobject_cast<QAbstractSpinBox*>(box)))
        return false;
    // A drop-down's open list takes the wheel itself; a closed drop-down never does, focused or not: a
    // user who picked a value and scrolls on would change it unseen.
    if (box->hasFocus() && !qobject_cast<QComboBox*>(box))
        return false;
    // Not taken: the application hands the event on to the parents, so the page scrolls.
    event->ignore();
    return true;
}

QDate pickerStartDate(const DatePick& pick)
{
    QDate day = pick.shown && pick.shown->isValid() ? pick.shown->toLocalTime().date() : Clock::now().toLocalTime().date();
    if (day < pick.first)
        day = pick.first;
    if (day > pick.last)
        day = pick.last;
    return day;
}

QCoro::Task<std::optional<QDate>> pickDate(const QWidget* context, DatePick pick)
{
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(pick.objectName);
    calendar->setAccessibleName(QStringLiteral("Pick a date"));
    // The month arrows say what they do (the calendar leaves them unnamed).
    for (const auto& [arrow, name] :
         {std::pair{"qt_calendar_prevmonth", "Previous month"}, std::pair{"qt_calendar_nextmonth", "Next month"}})
        if (auto* button = calendar->findChild<QToolButton*>(QLatin1String(arrow)))
            button->setAccessibleName(QString::fromLatin1(name));
    // The screen's locale before a day is selected: a locale that changes later (when the dialog is
    // shown) moves the weekdays but leaves the highlight in its former cell, a day early or late.
    if (context)
        calendar->setLocale(context->locale());
    calendar->setMinimumDate(pick.first);
    calendar->setMaximumDate(pick.last);
    const QDate start = pickerStartDate(pick);
    calendar->setSelectedDate(start);
    calendar->setCurrentPage(start.year(), start.month());
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [calendar](const QDate& day) { ui::closePopup(calendar, day); });
    QObject::connect(calendar, &QCalendarWidget::activated, calendar, [calendar](const QDate& day) { ui::closePopup(calendar, day); });
    auto showing = ui::showDialog(context, calendar);
    const QVariant picked = co_await std::move(showing);
    if (!picked.toDate().isValid())
        co_return std::nullopt;
    co_return picked.toDate();
}

} // namespace ui
