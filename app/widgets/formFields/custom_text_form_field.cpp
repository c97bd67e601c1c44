/*
 * Paints a form field around a plain QLineEdit: this widget draws the label, outline, message and
 * counter, while the line edit handles the typing. What is drawn depends on the edit's text and
 * focus and on error_, so textChanged, the event filter and validate() each ask for a repaint.
 * error_ changes only in validate(), so a message stays while the user types, until the next
 * check. The variant in employees is the same field with another entry font and editing forced on.
 */
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/typing_limit.h"

#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/accessibility.h"
#include "ui/style_roles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// The three heights add up to the fixed height of the field: 9 + 50 + 20 = 79.
constexpr int labelRoom = 9; // above the outline, for the floating label
constexpr int outlineHeight = 50;
constexpr int helperHeight = 20; // the error text and the counter under the outline
constexpr int sidePadding = 12;
constexpr int restingLabelSize = 15;
constexpr int floatingLabelSize = 12;
constexpr int helperSize = 12;
constexpr QColor errorColor = ColorManager::material::red;

} // namespace

CustomTextFormField::CustomTextFormField(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , edit_(new QLineEdit(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to the field goes on to the line edit, the part that takes the keys.
    setFocusProxy(edit_);
    limitTyping(edit_, options_.maxLength);
    edit_->setFont(styles::dmSansFont(16));
    edit_->setAccessibleName(options_.label);
    edit_->setEnabled(options_.enabled);
    ui::setRole(edit_, "form-entry");
    ui::setState(edit_, "locked", !options_.enabled);
    // A focus change of the edit does not repaint this widget, whose border and label depend on
    // it, so eventFilter() watches for it.
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
    alignEntry();
}

QString CustomTextFormField::text() const
{
    return edit_->text();
}

void CustomTextFormField::setText(const QString& text)
{
    edit_->setText(text);
}

bool CustomTextFormField::validate()
{
    // No validator, no message and an empty message all count as valid.
    error_ = options_.validator ? options_.validator(edit_->text()).value_or(QString()) : QString();
    ui::a11y::setFieldError(edit_, error_);
    update();
    return error_.isEmpty();
}

bool CustomTextFormField::validateForm(QWidget* form)
{
    // Every field shows its message, so no early return.
    bool valid = components::validateForm(form);
    // validate() stands left of && so that it runs even after an earlier field has failed.
    // findChildren() searches all levels below the form and also finds the employees variant,
    // which is a subclass.
    for (CustomTextFormField* field : form->findChildren<CustomTextFormField*>())
        valid = field->validate() && valid;
    return valid;
}

void CustomTextFormField::setEntryFontFamily(const QString& family)
{
    // Starts from the font in use, so the size set by the constructor stays.
    QFont font = edit_->font();
    font.setFamily(family);
    edit_->setFont(font);
}

QSize CustomTextFormField::sizeHint() const
{
    return QSize(280, labelRoom + outlineHeight + helperHeight);
}

QSize CustomTextFormField::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

bool CustomTextFormField::labelFloats() const
{
    return edit_->hasFocus() || !edit_->text().isEmpty();
}

QRectF CustomTextFormField::outlineRect() const
{
    // The half-pixel offset puts a 1-pixel pen on whole pixels. At width 300 the outline runs from
    // 0.5 to 299.5 across and from 9.5 to 58.5 down.
    return QRectF(0.5, labelRoom + 0.5, width() - 1.0, outlineHeight - 1.0);
}

void CustomTextFormField::changeEvent(QEvent* event)
{
    // alignEntry() sets an absolute side, which Qt does not mirror, so it must run again when the
    // direction changes.
    if (event->type() == QEvent::LayoutDirectionChange)
        alignEntry();
    QWidget::changeEvent(event);
}

void CustomTextFormField::alignEntry()
{
    // The text starts at the start edge whatever its script, as the label does.
    edit_->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

bool CustomTextFormField::eventFilter(QObject* watched, QEvent* event)
{
    // update() only schedules the paint, which comes after the edit has handled the event. The
    // event itself is not consumed, so the edit still gets it.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

// No layout manages the line edit, so it is placed by hand on each resize: at width 300 it sits at
// x 12, y 13 and measures 276 by 42. The equal side margins suit both layout directions.
void CustomTextFormField::resizeEvent(QResizeEvent* event)
{
    // The line edit sits inside the outline; the label, the outline and the helper line are painted.
    edit_->setGeometry(sidePadding, labelRoom + 4, width() - 2 * sidePadding, outlineHeight - 8);
    QWidget::resizeEvent(event);
}

void CustomTextFormField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = edit_->hasFocus();
    const bool floats = labelFloats();
    const QRectF outline = outlineRect();

    const QFont labelFont = styles::dmSansFont(floats ? floatingLabelSize : restingLabelSize);
    const QFontMetrics labelMetrics(labelFont);
    // For a floating label 40 wide and 16 high the box below is at x 8, y 1 and measures 48 by 16:
    // centred on the top of the outline, with 4 pixels of gap on each side of the text. In a
    // right-to-left field of width 300, visualRect() mirrors it to x 244.
    const int labelWidth = labelMetrics.horizontalAdvance(options_.label);
    // The floating label cuts a gap in the top line of the outline.
    const QRect labelBox = QStyle::visualRect(
        layoutDirection(), rect(),
        floats ? QRect(sidePadding - 4, labelRoom - labelMetrics.height() / 2, labelWidth + 8, labelMetrics.height())
               : QRect(sidePadding, int(outline.top()), labelWidth, int(outline.height())));

    QColor border = focused ? ColorManager::mainColor : ColorManager::primaryBTNColorYellow;
    // An error takes over the colour, while the pen width still shows the focus.
    if (!error_.isEmpty())
        border = errorColor;
    // The clip must be gone before the label is drawn, since the label sits in the very area cut
    // out; restore() lifts it.
    painter.save();
    if (floats)
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(labelBox)));
    painter.setPen(QPen(border, focused ? 2.0 : 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, 4, 4);
    painter.restore();

    painter.setFont(labelFont);
    painter.setPen(error_.isEmpty() ? ColorManager::mainColor : errorColor);
    painter.drawText(labelBox, Qt::AlignCenter, options_.label);

    const QRect helper(sidePadding, labelRoom + outlineHeight + 2, width() - 2 * sidePadding, helperHeight - 2);
    painter.setFont(styles::dmSansFont(helperSize));
    if (!error_.isEmpty()) {
        painter.setPen(errorColor);
        // The message is cut 60 pixels short of the line's width to leave room for the counter at
        // the other end: at width 300 the line has 276 pixels and the message at most 216.
        painter.drawText(helper, Qt::AlignLeading | Qt::AlignVCenter,
                         QFontMetrics(painter.font()).elidedText(error_, Qt::ElideRight, helper.width() - 60));
    }
    painter.setPen(ColorManager::material::black54);
    painter.drawText(helper, Qt::AlignTrailing | Qt::AlignVCenter,
                     QStringLiteral("%1/%2").arg(edit_->text().size()).arg(options_.maxLength));
}

namespace employees {

CustomTextFormField::CustomTextFormField(Options options, QWidget* parent)
    : ::CustomTextFormField(
          [&] {
              // Set before the base constructor runs, because that one reads enabled to lock or
              // open the entry; a later change would not reach the line edit.
              options.enabled = true;
              return std::move(options);
          }(),
          parent)
{
    setEntryFontFamily(styles::dmSerifDisplay());
}

} // namespace employees
