#include "shared/forms/form_screen.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/detach.h"
#include "shared/list/entity_parts.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "widgets/drawer/cubit_app_scope.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

FormScreen::FormScreen(QWidget* parent)
    : QWidget(parent)
{
    ui::WheelGuard::install();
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
    if (sendButton_) {
        sendButton_->setSaving(saving_);
        sendButton_->button()->setEnabled(isReady());
    }
    if (button_)
        button_->setEnabled(isReady() && !saving_);
}

void FormScreen::setSaving(bool saving)
{
    saving_ = saving;
    updateSaveControl();
}

const boost::json::object& FormScreen::sending(boost::json::object record)
{
    sent_ = std::move(record);
    return sent_;
}

const boost::json::object& FormScreen::sending(boost::json::object fields, const boost::json::object& opened)
{
    opened_ = opened;
    return sending(std::move(fields));
}

void FormScreen::setRecordModel(QString model, std::optional<boost::json::object> edited)
{
    model_ = std::move(model);
    edited_ = std::move(edited);
}

QCoro::Task<WriteOutcome> FormScreen::write()
{
    const QString token = api::storedToken();
    if (!edited_)
        return CrudApi::create(token, model_, sending(body()));
    return CrudApi::edit(token, model_, json::textOr(*edited_, "id"), sending(body(), *edited_));
}

ui::WriteNotice FormScreen::notice() const
{
    return edited_ ? ui::WriteNotice::updated(model_) : ui::WriteNotice::created(model_);
}

void FormScreen::showOutcome(const WriteOutcome& outcome)
{
    ui::showWriteOutcome(this, outcome, notice());
}

void FormScreen::finish(const boost::json::object& record)
{
    emit stored(record);
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this, forms::popValueOf(record));
}

QCoro::Task<> FormScreen::submit()
{
    if (saving_ || !isReady() || !validate())
        co_return;
    QPointer<FormScreen> self(this);
    setSaving(true);
    sent_ = {};
    opened_ = {};
    QCoro::Task<WriteOutcome> writing = write();
    const WriteOutcome outcome = co_await std::move(writing);
    if (!self)
        co_return;
    setSaving(false);
    showOutcome(outcome);
    if (!outcome.stored())
        co_return;
    boost::json::object record = std::move(opened_);
    for (const auto& [key, value] : forms::storedFrom(sent_, outcome))
        record[key] = value;
    if (edited_)
        edited_ = record;
    finish(record);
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

boost::json::object storedFrom(const boost::json::object& sent, const WriteOutcome& outcome)
{
    boost::json::object record = sent;
    const boost::json::object* fields = &outcome.reply;
    if (const auto* data = outcome.reply.if_contains("data"); data && data->is_object())
        fields = &data->get_object();
    else if (outcome.reply.contains("status") || outcome.reply.contains("message"))
        fields = nullptr; // a bare acknowledgement, not a record
    if (fields)
        for (const auto& [key, value] : *fields)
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
