/*
 * Collects one time-off request in a form and sends it as a single create call. The constructor
 * builds the widgets, writes the start day and starts fetchEmployees, which turns the stacked
 * pages from the spinner to the form once the list is there. Submit's state is derived in
 * refreshSubmit from the employee, the leave type and submitting_, so a change to one of these has
 * to be followed by that call. _submitForm checks the fields, locks the dialog through
 * setSubmitting, waits for the write, then closes with the sent body or unlocks again. The dialog
 * may be destroyed during a wait, so the coroutines hold a QPointer and test it before they touch
 * a member.
 */
#include "modules/timeoff/availability_request_dialog.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/clock.h"
#include "shared/assets/asset_names.h"
#include "shared/forms/form_screen.h"
#include "core/detach.h"
#include "core/json.h"
#include "models/timeoff/type_leave.h"
#include "modules/login/progress_indicator.h"
#include "modules/task/task_parts.h"
#include "shared/components/dropdowns.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/asset_image.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The title band: a gradient from the main colour to its dark shade.
class TitleBand : public QWidget {
public:
    explicit TitleBand(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(56);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        auto* icon = new QLabel(this);
        icon->setPixmap(assets::tinted(assets::icons::employeesTeamsAvailabilityRequest, ColorManager::material::pureWhite, QSize(24, 24)));
        row->addWidget(icon);
        auto* title = new QLabel(QStringLiteral("Time Off Request"), this);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setFont(styles::dmSansFont(18, 700));
        ui::setRole(title, "time-dialog-title");
        row->addWidget(title, 1);
    }

protected:
    // The gradient is built from the current rect() at each paint, so it runs from corner to
    // corner at whatever width the dialog has. Children paint after their parent, which leaves the
    // icon and title on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, ColorManager::mainColor);
        gradient.setColorAt(1, ColorManager::mainColorDark);
        painter.fillRect(rect(), gradient);
    }
};

// A read-only field that a tap opens.
class TapField : public QLineEdit {
public:
    // onTap must hold a function: it is called without a test, and an empty std::function throws.
    TapField(std::function<void()> onTap, QWidget* parent)
        : QLineEdit(parent)
        , onTap_(std::move(onTap))
    {
        // The user can't type here, so the text comes from setText alone: the constructor, the
        // picker or setDates.
        setReadOnly(true);
        setMinimumHeight(40);
        ui::setRole(this, "time-tap-field");
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLineEdit::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Starts hidden, and the hidden flag carries meaning: validate shows the label for a faulty field
// and errorText reads the flag to tell whether there is an error.
QLabel* errorLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    ui::setRole(label, "time-error");
    label->hide();
    return label;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    ui::setRole(label, "time-dialog-caption");
    return label;
}

} // namespace

AvailabilityRequestDialog::AvailabilityRequestDialog(QDate start, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("AvailabilityRequestDialog"));
    ui::setRole(this, "time-request-dialog");
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(new TitleBand(this));

    // The order of addWidget fixes the page numbers that fetchEmployees uses: 0 is the spinner, 1
    // the form.
    content_ = new QStackedWidget(this);
    auto* waiting = new QWidget(content_);
    auto* waitingRow = new QVBoxLayout(waiting);
    auto* spinner = new QProgressBar(waiting);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(80, 6);
    waitingRow->addWidget(spinner, 0, Qt::AlignCenter);
    content_->addWidget(waiting);

    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(16, 16, 16, 8);
    fields->setSpacing(12);
    // A layout of its own keeps the employee box at the top of the form, since rebuildEmployeeBox
    // replaces the widget and would otherwise have to find its place again.
    employeeSlot_ = new QVBoxLayout;
    fields->addLayout(employeeSlot_);

    // Builds caption, field and hidden error label as one block. The label text picks the member
    // to fill: "Start Date" means start_, any other text end_. The tap handler gets the member's
    // address, not its value, because the field doesn't exist yet when the handler is made.
    const auto dateField = [this, form, fields](const QString& label, QLabel*& error) {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        block->addWidget(caption(label, form));
        QLineEdit** slot = label == QLatin1String("Start Date") ? &start_ : &end_;
        auto* field = new TapField([this, slot] { detach(_selectDate(*slot)); }, form);
        field->setObjectName(label);
        field->setAccessibleName(label);
        *slot = field;
        block->addWidget(field);
        error = errorLabel(form);
        block->addWidget(error);
        fields->addLayout(block);
    };
    dateField(QStringLiteral("Start Date"), startError_);
    dateField(QStringLiteral("End Date"), endError_);

    fields->addWidget(caption(QStringLiteral("Reason"), form));
    reason_ = new QPlainTextEdit(form);
    reason_->setObjectName(QStringLiteral("Reason"));
    reason_->setAccessibleName(QStringLiteral("Reason"));
    // Between three and six lines of text plus 16 pixels: a line spacing of 20 gives a height from
    // 76 to 136.
    const int line = reason_->fontMetrics().lineSpacing();
    reason_->setMinimumHeight(3 * line + 16);
    reason_->setMaximumHeight(6 * line + 16);
    fields->addWidget(reason_);
    reasonError_ = errorLabel(form);
    fields->addWidget(reasonError_);

    leaveType_ = new QComboBox(form);
    leaveType_->setObjectName(QStringLiteral("leaveType"));
    leaveType_->setAccessibleName(QStringLiteral("Leave Type"));
    leaveType_->setPlaceholderText(QStringLiteral("Select Leave Type"));
    leaveType_->setMinimumHeight(40);
    leaveType_->setIconSize(QSize(24, 24));
    // The item shows the label but carries the type code as its data, which is what body() sends.
    for (const LeaveType& type : leaveTypes())
        leaveType_->addItem(assets::tintedIcon(type.iconPath, ColorManager::mainColor, QSize(24, 24)), type.label, type.type);
    leaveType_->setCurrentIndex(-1);
    // Connected after the index is set to -1, because refreshSubmit uses submit_, cancel_ and
    // submitRing_, which are made further down.
    connect(leaveType_, &QComboBox::currentIndexChanged, this, [this] { refreshSubmit(); });
    fields->addWidget(leaveType_);
    fields->addStretch(1);
    scroll->setWidget(form);
    content_->addWidget(scroll);
    column->addWidget(content_, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 8, 16, 0);
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    ui::setRole(cancel_, "time-cancel-button");
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!submitting_)
            ui::closePopup(this);
    });
    actions->addWidget(cancel_);
    submit_ = new QPushButton(QStringLiteral("Submit"), this);
    submit_->setObjectName(QStringLiteral("submit"));
    submit_->setAccessibleName(QStringLiteral("Submit"));
    ui::setRole(submit_, "time-submit-button");
    connect(submit_, &QPushButton::clicked, this, [this] { detach(_submitForm()); });
    auto* ring = new ProgressIndicator(submit_, 18);
    ring->setObjectName(QStringLiteral("submittingRing"));
    ring->setAccessibleName(QStringLiteral("Submitting"));
    ring->setColor(Qt::white);
    ring->hide();
    // The ring sits in a layout inside the button, so it stays centred where the label was.
    // refreshSubmit shows one or the other.
    auto* inside = new QHBoxLayout(submit_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(ring, 0, Qt::AlignCenter);
    submitRing_ = ring;
    actions->addWidget(submit_);
    column->addLayout(actions);

    // An invalid start day gives an empty text, which validate then reports as missing.
    start_->setText(start.toString(QStringLiteral("yyyy-MM-dd")));
    // First built with no employees; fetchEmployees builds it again with the list. The fetch
    // starts last because its first part runs at once and needs the finished pages.
    rebuildEmployeeBox();
    refreshSubmit();
    detach(fetchEmployees());
}

// Any name other than the two dates gives the reason's error. isHidden is asked rather than
// isVisible, which would also be false while the dialog itself isn't on screen.
QString AvailabilityRequestDialog::errorText(const QString& field) const
{
    const QLabel* label = field == QLatin1String("Start Date") ? startError_
        : field == QLatin1String("End Date")                   ? endError_
                                                               : reasonError_;
    return label->isHidden() ? QString() : label->text();
}

// An empty id takes the choice back and so disables Submit.
void AvailabilityRequestDialog::chooseEmployee(std::optional<QString> id)
{
    employee_ = std::move(id);
    rebuildEmployeeBox();
    refreshSubmit();
}

// Takes the texts as they are, without parsing; empty ones are caught by validate.
void AvailabilityRequestDialog::setDates(const QString& start, const QString& end)
{
    start_->setText(start);
    end_->setText(end);
}

// The box gets its items and its choice when it is built, so it is replaced after either changes.
// Its callback goes through a QPointer and does nothing once the dialog is gone.
void AvailabilityRequestDialog::rebuildEmployeeBox()
{
    ui::clearLayout(employeeSlot_);
    QWidget* box = constants::buildSingleDropdown(
        this, employees_, QStringLiteral("Employee"),
        [self = QPointer<AvailabilityRequestDialog>(this)](std::optional<QString> id) {
            if (self)
                self->chooseEmployee(std::move(id));
        },
        employee_);
    box->setObjectName(QStringLiteral("employeeBox"));
    employeeSlot_->addWidget(box);
}

// Keeps the flag, the input lock, the dismissal and the buttons in step. The flag comes first
// because refreshSubmit reads it. Whoever passes true must pass false again if the dialog stays
// open.
void AvailabilityRequestDialog::setSubmitting(bool submitting)
{
    submitting_ = submitting;
    lock_.setLocked(submitting);
    ui::setDismissible(this, !submitting);
    refreshSubmit();
}

void AvailabilityRequestDialog::refreshSubmit()
{
    submit_->setEnabled(employee_.has_value() && leaveType_->currentIndex() >= 0 && !submitting_);
    // While the request is on its way Submit shows the ring in place of its label, and Cancel, which
    // does nothing then, looks it.
    if (submitting_)
        submit_->setMinimumWidth(submit_->width());
    // The width was pinned just before, since a button without text would shrink around the ring.
    submit_->setText(submitting_ ? QString() : QStringLiteral("Submit"));
    submitRing_->setVisible(submitting_);
    cancel_->setEnabled(!submitting_);
}

QCoro::Task<> AvailabilityRequestDialog::fetchEmployees()
{
    QPointer<AvailabilityRequestDialog> self(this);
    loadingEmployees_ = true;
    content_->setCurrentIndex(0);
    auto reading = GetListApi::getEmployees(GetListApi::silent);
    const LookupList list = co_await reading;
    if (!self)
        co_return;
    // The form appears whatever the list holds. With an empty list there is nobody to pick from
    // the box, so Submit stays disabled.
    employees_ = list.items;
    loadingEmployees_ = false;
    content_->setCurrentIndex(1);
    rebuildEmployeeBox();
}

// The field is a child of the dialog, so the test of self covers it too. A cancelled picker
// returns no day and leaves the old text.
QCoro::Task<> AvailabilityRequestDialog::_selectDate(QLineEdit* field)
{
    QPointer<AvailabilityRequestDialog> self(this);
    // The picker opens on today, whatever the field holds.
    auto picking = ui::pickDate(this, {.first = firstDate, .last = lastDate, .objectName = QStringLiteral("datePicker")});
    const std::optional<QDate> picked = co_await std::move(picking);
    // A day picked once the request is on its way would not go with it.
    if (self && picked && !self->submitting_)
        field->setText(picked->toString(QStringLiteral("yyyy-MM-dd")));
}

// Each check stands before "&& valid", so it runs even after an earlier one failed. With the start
// date and the reason empty, both messages show at once and the result is false. A field filled
// since the last press has its message hidden again.
bool AvailabilityRequestDialog::validate()
{
    const auto check = [](QLabel* error, bool empty, const QString& message) {
        error->setText(message);
        error->setVisible(empty);
        return !empty;
    };
    bool valid = check(startError_, start_->text().isEmpty(), QStringLiteral("Start Date is required"));
    valid = check(endError_, end_->text().isEmpty(), QStringLiteral("End Date is required")) && valid;
    valid = check(reasonError_, reason_->toPlainText().isEmpty(), QStringLiteral("Reason is required")) && valid;
    return valid;
}

// The reason travels under "availability". With no employee or leave type chosen their values are
// empty strings, a case _submitForm rules out before sending.
boost::json::object AvailabilityRequestDialog::body() const
{
    boost::json::object body;
    body["date"] = start_->text().toStdString();
    body["end_date"] = end_->text().toStdString();
    body["availability"] = reason_->toPlainText().toStdString();
    body["type"] = leaveType_->currentData().toString().toStdString();
    body["employee_id"] = employee_.value_or(QString()).toStdString();
    return body;
}

// Repeats the conditions of the Submit button, because this method is public and can be called
// without it. validate comes last, so messages appear only once an employee and a leave type are
// chosen.
QCoro::Task<> AvailabilityRequestDialog::_submitForm()
{
    if (submitting_ || !employee_ || leaveType_->currentIndex() < 0 || !validate())
        co_return;
    const QDate first = QDate::fromString(start_->text(), QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(end_->text(), QStringLiteral("yyyy-MM-dd"));
    // Equal days pass: 2024-05-03 to 2024-05-03 is one day off, while an end of 2024-05-02 is
    // refused. Text that isn't a date skips the comparison.
    if (first.isValid() && last.isValid() && last < first) {
        ui::SnackBar bar;
        bar.text = QStringLiteral("End Date cannot be before Start Date");
        ui::showSnackBar(this, bar);
        co_return;
    }
    QPointer<AvailabilityRequestDialog> self(this);
    setSubmitting(true);
    // Taken once, so the body handed back on closing is exactly the one sent.
    const boost::json::object sent = body();
    // Told however the dialog is closed meanwhile; a reason not stored is then named in the notice.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    const QString reason = reason_->toPlainText();
    auto creating = CrudApi::create(api::storedToken(), QStringLiteral("EmployeeAvailabilityForm"), sent);
    const WriteOutcome outcome = co_await creating;
    ui::WriteNotice notice = ui::WriteNotice::created(QStringLiteral("EmployeeAvailabilityForm"));
    if (!self && !reason.isEmpty())
        notice.unstoredAfter = ui::namingUnsent(reason);
    // Comes before the test of self, so the user hears the outcome even when the dialog is gone.
    ui::showWriteOutcome(startedBy, outcome, notice);
    if (!self)
        co_return;
    if (outcome.stored() && ui::closePopup(this, QVariant::fromValue(QString::fromStdString(json::serialize(sent)))))
        co_return;
    // Reached when the write wasn't stored or the popup didn't close; the form is usable again
    // with its values.
    setSubmitting(false);
}
