/*
 * Pairs a caption with a combo box over id and name items, and becomes a clearable, checked field
 * once setLookupField() is called. Until then clear_ and error_ are null, validate() passes, and
 * an empty item list leaves the box empty but enabled. value_ is held apart from the box, and
 * showValue() selects the matching item after setItems(), setValue() and setLookupField(). A pick
 * of another item emits picked and the button emits cleared, while setValue() emits nothing.
 */
#include "widgets/formFields/labelled_dropdown.h"

#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"

#include "ui/accessibility.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

// Members are initialised in the order of their declaration, and caption_ reads label_, so label_
// must be declared first.
LabelledDropdown::LabelledDropdown(QString label, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
    , caption_(ui::plainLabel(label_, this))
    , box_(new QComboBox(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    caption_->setFont(styles::dmSansFont(12, 500));
    ui::setRole(caption_, "field-caption");
    box_->setAccessibleName(label_);
    box_->setFont(styles::dmSansFont(15));
    box_->setMinimumHeight(44);
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(8);
    column->addWidget(caption_);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(box_, 1);
    // This row must stay the second entry of the column: setLookupField() fetches it with
    // itemAt(1) and casts it without a check.
    column->addLayout(line);
    connect(box_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = box_->itemData(index);
        if (!data.isValid())
            return; // the grey "No options available" entry
        const QString picked = data.toString();
        // Runs before the test for an unchanged value, so that any pick removes the message. For
        // example, a held value 5 fails the check while there are no items; once they arrive,
        // picking 5 hides the message but emits nothing.
        if (clear_)
            clear_->setVisible(true);
        if (error_)
            error_->hide();
        if (value_ == picked)
            return; // the choice held, picked again: no change
        value_ = picked;
        // The local variable hides the signal of the same name, hence this->.
        emit this->picked(picked);
    });
}

void LabelledDropdown::setLookupField(QString required)
{
    // A second call replaces only the message for later checks; the button and the error label are
    // built once.
    required_ = std::move(required);
    if (clear_)
        return;
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("clear"));
    clear_->setAccessibleName(QStringLiteral("Clear ") + label_);
    clear_->setAutoRaise(true);
    clear_->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::material::grey));
    clear_->setCursor(Qt::PointingHandCursor);
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout())->addWidget(clear_);
    connect(clear_, &QToolButton::clicked, this, [this] {
        setValue(std::nullopt);
        emit cleared();
    });
    error_ = ui::plainLabel({}, this);
    error_->setObjectName(QStringLiteral("error"));
    error_->setFont(styles::dmSansFont(12));
    ui::setRole(error_, "field-error");
    error_->hide();
    layout()->addWidget(error_);
    // Applies the lookup state at once: the button's visibility and, without items, the grey
    // entry.
    showValue();
}

bool LabelledDropdown::validate()
{
    if (!error_)
        return true;
    // With items the value passes even when no item carries it; with none nothing can be chosen.
    const bool valid = hasItems_ && value_.has_value();
    error_->setText(valid ? QString() : required_);
    error_->setVisible(!valid);
    ui::a11y::setFieldError(box_, valid ? QString() : required_);
    return valid;
}

QString LabelledDropdown::errorText() const
{
    return error_ && !error_->isHidden() ? error_->text() : QString();
}

void LabelledDropdown::setItems(const boost::json::array& items)
{
    filling_ = true;
    box_->clear();
    for (const boost::json::value& item : items) {
        const auto* object = item.if_object();
        if (!object)
            continue;
        box_->addItem(json::textOr(*object, "name"), json::textOr(*object, "id"));
    }
    filling_ = false;
    // Set before showValue(), which branches on it. Only objects were added, so [null, 3] counts
    // as no items.
    hasItems_ = box_->count() > 0;
    showValue();
}

void LabelledDropdown::setValue(std::optional<QString> value)
{
    value_ = std::move(value);
    showValue();
}

std::optional<QString> LabelledDropdown::shownValue() const
{
    if (box_->currentIndex() < 0)
        return std::nullopt;
    return box_->currentData().toString();
}

void LabelledDropdown::showValue()
{
    if (clear_) {
        clear_->setVisible(value_.has_value());
        if (!hasItems_) {
            showEmpty();
            return;
        }
        // Undoes what showEmpty() set. Qt selects the first item when the placeholder is emptied
        // while nothing is current, so the index must be set after this.
        box_->setEnabled(true);
        box_->setPlaceholderText(QString());
    }
    // An id that no item carries gives -1, no choice, while value_ keeps it.
    box_->setCurrentIndex(value_ ? box_->findData(*value_, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1);
}

void LabelledDropdown::showEmpty()
{
    // Nothing to choose: one grey entry without a value, the box disabled.
    const QString none = QStringLiteral("No options available");
    filling_ = true;
    // Cleared first, since each setValue() on a lookup field without items comes through here and
    // would add another entry.
    box_->clear();
    box_->addItem(none);
    if (auto* model = qobject_cast<QStandardItemModel*>(box_->model()))
        model->item(0)->setForeground(ColorManager::material::grey);
    box_->setPlaceholderText(none);
    // With no current row shownValue() answers none and the box reads its placeholder. value_ is
    // left alone, so it shows again once an item with its id arrives.
    box_->setCurrentIndex(-1);
    box_->setEnabled(false);
    filling_ = false;
}
