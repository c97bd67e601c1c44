/*
 * Runs a form through waiting, filling and saving on top of FormScreen. An edit starts on the
 * waiting page with a hold named "stored record", and showRecord() ends both once the derived form
 * has filled its fields; a new record starts on the field page. A click on the send button runs
 * submit(). Within a save, stopped() leaves a mark that showOutcome() reads and the next
 * setSaving(true) clears.
 */
#include "modules/leads/record_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "modules/leads/lead_blocks.h"
#include "shared/network/styles/colors.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QDebug>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace leads {

RecordForm::RecordForm(Mode mode, QString model, const QString& title, QWidget* parent)
    : FormScreen(parent)
    , mode_(mode)
    , model_(std::move(model))
    , loading_(mode == Mode::Edit)
{
    const LoadingPage page = loadingPage(this, new EditAppBar(title, this));
    pages_ = page.pages;
    column_ = page.column;
    if (loading_)
        hold(QStringLiteral("stored record"));
    else
        pages_->setCurrentIndex(1); // the new record's form shows at once; each list fills in when it arrives
}

::CustomTextFormField* RecordForm::field(const QString& name) const
{
    // With two fields of one name, the one listed first wins.
    for (::CustomTextFormField* field : fields_)
        if (field->objectName() == name)
            return field;
    return nullptr;
}

void RecordForm::addSendButton(const QString& objectName)
{
    sendSlot_ = new QStackedWidget(column_->parentWidget());
    send_ = new QPushButton(mode_ == Mode::Create ? QStringLiteral("Create") : QStringLiteral("Save"), sendSlot_);
    send_->setObjectName(objectName);
    send_->setCursor(Qt::PointingHandCursor);
    ui::setRole(send_, "lead-send-button");
    connect(send_, &QPushButton::clicked, this, [this] { detach(submit()); });
    sendSlot_->addWidget(send_);
    sendSlot_->addWidget(busyBar(sendSlot_));
    // Button and bar share the button's height, so the form does not shift when one replaces the
    // other.
    sendSlot_->setFixedHeight(send_->sizeHint().height());
    column_->addWidget(sendSlot_);
    setSaveControl(send_);
}

void RecordForm::showRecord()
{
    loading_ = false;
    pages_->setCurrentIndex(1);
    release(QStringLiteral("stored record"));
}

WriteOutcome RecordForm::stopped(WriteOutcome outcome)
{
    stopped_ = true;
    return outcome;
}

WriteOutcome RecordForm::stopped(const QString& why)
{
    return stopped(WriteOutcome::notReachedFor(why));
}

void RecordForm::showFailure(const QString& text)
{
    qCDebug(lcLeads).noquote() << text;
    ui::SnackBar bar;
    bar.text = text;
    bar.background = ColorManager::material::red;
    ui::showSnackBar(this, std::move(bar));
}

bool RecordForm::validate()
{
    return !loading_ && ::CustomTextFormField::validateForm(this);
}

ui::WriteNotice RecordForm::notice() const
{
    return mode_ == Mode::Create ? ui::WriteNotice::created(model_) : ui::WriteNotice::updated(model_);
}

void RecordForm::showOutcome(const WriteOutcome& outcome)
{
    if (!stopped_)
        FormScreen::showOutcome(outcome); // a refusal keeps every input
}

void RecordForm::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    // Cleared only at the start: the mark outlives setSaving(false), so showOutcome() finds it
    // whether it runs before or after that call.
    if (saving)
        stopped_ = false;
    // The slot is null until addSendButton() has run.
    if (sendSlot_)
        sendSlot_->setCurrentIndex(saving ? 1 : 0);
}

} // namespace leads
