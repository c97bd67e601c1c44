/*
 * Builds the page that the staff forms share and ties the base class's saving state to a progress
 * dialog, then signals saveEnded once an outcome has been shown.
 */
#include "modules/employees/staff_form.h"

#include "modules/employees/staff_parts.h"
#include "shared/list/entity_parts.h"
#include "shared/network/styles/colors.h"
#include "widgets/appBar/screen_bars.h"

#include <QVBoxLayout>

namespace staff {

StaffForm::StaffForm(QString model, QString progress, const QString& title, std::optional<boost::json::object> record,
                     const QString& objectName, QWidget* parent)
    : FormScreen(parent)
    , progressText_(std::move(progress))
    , column_(entity::scrollingPage(this, new EditAppBar(title), objectName, 16, ColorManager::material::pureWhite))
{
    setRecordModel(std::move(model), std::move(record));
    column_->setSpacing(10);
}

// The dialog opened for true is remembered in progress_ and closed for false; if it was destroyed
// in between, the guarded pointer is null and closing does nothing.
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

} // namespace staff
