/*
 * Shows lookup items in a combo box while holding the form's value apart from it. value_ leads,
 * and showValue() brings the box, its placeholder and the clear button into line; setItems() and
 * setValue() both end there, so they may be called in either order. Only a pick by the user and
 * the clear button emit changed. validate() judges what the box shows, which is nothing when no
 * item has the held id.
 */
#include "widgets/formFields/dropdown_field.h"

#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/accessibility.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <boost/json/array.hpp>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

DropdownField::DropdownField(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , box_(new QComboBox(this))
    , clear_(new QToolButton(this))
    , error_(ui::plainLabel({}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = ui::plainLabel(options_.label, this);
    caption->setFont(styles::dmSansFont(12, 500));
    ui::setRole(caption, "field-caption");
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    if (!options_.icon.isNull()) {
        auto* icon = ui::plainLabel({}, this);
        icon->setPixmap(options_.icon.pixmap(22, 22));
        row->addWidget(icon);
    }
    box_->setAccessibleName(options_.label);
    box_->setFont(styles::dmSansFont(15));
    box_->setMinimumHeight(44);
    // Keeps the width hint independent of the item names, so a long name does not widen the form.
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(8);
    box_->setPlaceholderText(QStringLiteral("No options available"));
    row->addWidget(box_, 1);
    clear_->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::material::grey));
    clear_->setAccessibleName(QStringLiteral("Clear ") + options_.label);
    clear_->setAutoRaise(true);
    clear_->hide();
    row->addWidget(clear_);
    column->addLayout(row);
    ui::setRole(error_, "field-error");
    error_->hide();
    column->addWidget(error_);

    // activated comes from the user alone, so setCurrentIndex() in showValue() does not lead back
    // here. value_ is set before the signal, so a listener calling value() gets the new choice.
    connect(box_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = box_->itemData(index);
        if (!hasItems_ || !id.isValid())
            return;
        if (value_ == id.toString())
            return; // the choice held, picked again: no change
        value_ = id.toString();
        showValue();
        emit changed(value_);
    });
    // The button works apart from the box, so a held value can be cleared even while the box is
    // disabled for lack of items.
    connect(clear_, &QToolButton::clicked, this, [this] {
        if (!value_)
            return;
        value_.reset();
        showValue();
        emit changed(value_);
    });
    // Puts the new field in its empty state; it comes last because it needs box_ and clear_ set
    // up.
    setItems({});
}

void DropdownField::setItems(const boost::json::array& items)
{
    box_->clear();
    hasItems_ = false;
    for (const boost::json::value& item : items) {
        // Entries that are not objects are skipped, so hasItems_ is set by an added row and not by
        // the array's size: [null, 3] leaves the field empty.
        const auto* object = item.if_object();
        if (!object)
            continue;
        // An absent name and a null one are treated alike.
        const auto* name = object->if_contains("name");
        const QString text = name && !name->is_null() ? json::textOf(*name) : options_.missingName;
        box_->addItem(text, json::textOr(*object, "id"));
        box_->setItemData(box_->count() - 1, ui::toolTipText(text), Qt::ToolTipRole);
        hasItems_ = true;
    }
    if (!hasItems_) {
        // One grey entry without a value; the field cannot be changed.
        box_->addItem(QStringLiteral("No options available"));
        box_->setItemData(0, ColorManager::material::grey, Qt::ForegroundRole);
    }
    box_->setEnabled(hasItems_);
    showValue();
}

int DropdownField::itemCount() const
{
    // The grey entry is a row of the box too, but does not count as an item.
    return hasItems_ ? box_->count() : 0;
}

void DropdownField::setValue(std::optional<QString> value)
{
    value_ = std::move(value);
    showValue();
}

std::optional<QString> DropdownField::shownValue() const
{
    // With the value 9 held and items 1 and 2, the index is -1, so this answers none while value()
    // still answers 9.
    if (!hasItems_ || box_->currentIndex() < 0)
        return std::nullopt;
    return box_->currentData().toString();
}

void DropdownField::showValue()
{
    // The placeholder first: an empty one would put the first item back in place of no choice.
    box_->setPlaceholderText(hasItems_ ? options_.label : QStringLiteral("No options available"));
    const int index = hasItems_ && value_ ? box_->findData(*value_, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    box_->setCurrentIndex(index);
    clear_->setVisible(value_.has_value());
}

bool DropdownField::validate()
{
    // Validity hangs on whether there is a message, not on its text: even an empty one fails the
    // field.
    const std::optional<QString> message = options_.validator ? options_.validator(shownValue()) : std::nullopt;
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
    ui::a11y::setFieldError(box_, message.value_or(QString()));
    return !message;
}

QString DropdownField::errorText() const
{
    // isHidden() rather than isVisible(), which is false while the window is not shown yet and
    // would lose the message.
    return error_->isHidden() ? QString() : error_->text();
}
