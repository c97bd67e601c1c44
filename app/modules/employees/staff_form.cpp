#include "modules/employees/staff_form.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "modules/employees/staff_parts.h"
#include "shared/list/entity_parts.h"
#include "shared/network/styles/colors.h"
#include "widgets/appBar/screen_bars.h"

#include <QVBoxLayout>

namespace staff {

StaffForm::StaffForm(QString model, QString progress, const QString& title, std::optional<boost::json::object> record,
                     const QString& objectName, QWidget* parent)
    : FormScreen(parent)
    , model_(std::move(model))
    , progressText_(std::move(progress))
    , record_(std::move(record))
    , column_(entity::scrollingPage(this, new EditAppBar(title), objectName, 16, ColorManager::material::pureWhite))
{
    column_->setSpacing(10);
}

QCoro::Task<WriteOutcome> StaffForm::write()
{
    const QString token = api::storedToken();
    if (!record_)
        return CrudApi::create(token, model_, sending(body()));
    return CrudApi::edit(token, model_, textOrNone(*record_, "id").value_or(QString()), sending(body(), *record_));
}

ui::WriteNotice StaffForm::notice() const
{
    return record_ ? ui::WriteNotice::updated(model_) : ui::WriteNotice::created(model_);
}

void StaffForm::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    if (saving)
        progress_ = showProgress(this, progressText_);
    else
        closeProgress(progress_);
}

void StaffForm::showOutcome(const WriteOutcome& outcome)
{
    FormScreen::showOutcome(outcome);
    emit saveEnded();
}

void StaffForm::finish(const boost::json::object& record)
{
    // A new record closes the form; an edited one stays open with its values, and the opener follows.
    if (!record_) {
        FormScreen::finish(record);
        return;
    }
    record_ = record;
    emit stored(record);
}

} // namespace staff
