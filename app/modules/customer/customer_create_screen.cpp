/*
 * Puts together the new-customer screen on top of FormScreen and fills in the steps that class
 * leaves open: validate(), write() and notice(). The constructor makes the lookups first, hands
 * them to the form, sets the default dates and starts three reads without waiting for them. A
 * press on Create runs create(), which goes to the inherited submit(). The record is put together
 * only when write() asks for it, from the form and the account id that lookups_ holds at that
 * moment.
 */
#include "modules/customer/customer_create_screen.h"

#include "Api/crud_api.h"
#include "core/clock.h"
#include "core/detach.h"
#include "Api/api_request.h"
#include "modules/customer/customer_form.h"
#include "modules/customer/customer_lookups.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/progress_panel.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using customers::CustomerForm;

namespace customers {

// A page of a form screen: the bar, then the form and its button scrolling below.
QWidget* scrollingForm(QWidget* screen, QWidget* bar, QWidget* form, QWidget* button)
{
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    auto* scroll = new QScrollArea;
    // Resizable, so the content takes the width of the viewport and only its overflow scrolls; the
    // bar sits outside the scroll area and stays in view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 16);
    inner->addWidget(form);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(button);
    inner->addLayout(row);
    inner->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    return scroll;
}

} // namespace customers

CustomerCreateScreen::CustomerCreateScreen(QWidget* parent)
    : FormScreen(parent)
    , lookups_(new CustomerLookups(this))
    , form_(new CustomerForm(CustomerForm::Kind::Create, lookups_))
{
    setObjectName(QStringLiteral("CustomerCreateScreen"));
    create_ = components::defaultButton([this] { detach(create()); }, QStringLiteral("Create"), {.height = 50, .isUpperCase = false});
    create_->setObjectName(QStringLiteral("createButton"));
    customers::scrollingForm(this, new EditAppBar(QStringLiteral("New Customer")), form_, create_);

    const QDate today = Clock::now().date();
    // The form keeps each date twice, as a value and as shown text, so both are set together here.
    // The period starts out one day long: opened on 31 March, it runs from 31 March to 1 April.
    form_->startDate = today;
    form_->endDate = today.addDays(1);
    form_->startDateField->setText(customers::dateText(today));
    form_->endDateField->setText(customers::dateText(today.addDays(1)));
    connect(form_, &CustomerForm::countryPicked, this, [this](const QString& code) { detach(lookups_->fetchProvinces(code)); });

    detach(lookups_->getAccountNumber());
    detach(lookups_->fetchLanguages());
    detach(lookups_->fetchCountries());
}

RecordMap CustomerCreateScreen::customerRecord() const
{
    return form_->customerRecord(lookups_->accountId);
}

bool CustomerCreateScreen::validate()
{
    return form_->validate();
}

QCoro::Task<WriteOutcome> CustomerCreateScreen::write()
{
    const QString token = api::storedToken();
    return CrudApi::create(token, QStringLiteral("Customer"), sending(customerRecord()));
}

ui::WriteNotice CustomerCreateScreen::notice() const
{
    return ui::WriteNotice::created(QStringLiteral("Customer"));
}

void CustomerCreateScreen::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    // The panel is made only if none is open, so a repeated setSaving(true) does not stack a
    // second one. progress_ is a QPointer and turns null when the panel is destroyed, which lets
    // the next save open a new one.
    if (saving && !progress_) {
        // A modal "Creating Customer..." blocks the form until the outcome.
        progress_ = ui::progressPanel(QStringLiteral("Creating Customer..."));
        ui::DialogOptions modal;
        modal.barrierDismissible = false;
        detach(ui::showDialog(this, progress_, modal));
    } else if (!saving && progress_) {
        ui::closePopup(progress_);
    }
}
