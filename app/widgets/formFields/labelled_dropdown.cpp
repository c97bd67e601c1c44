#include "widgets/formFields/labelled_dropdown.h"

#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

LabelledDropdown::LabelledDropdown(QString label, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
    , caption_(new QLabel(label_, this))
    , box_(new QComboBox(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    caption_->setFont(styles::dmSansFont(12, 500));
    caption_->setStyleSheet(QStringLiteral("color: %1;").arg(styles::css(ColorManager::material::grey)));
    box_->setAccessibleName(label_);
    box_->setFont(styles::dmSansFont(15));
    box_->setMinimumHeight(44);
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(8);
    column->addWidget(caption_);
    column->addWidget(box_);
    connect(box_, &QComboBox::activated, this, [this](int index) {
        const QString picked = box_->itemData(index).toString();
        value_ = picked;
        emit this->picked(picked);
    });
}

void LabelledDropdown::setItems(const boost::json::array& items)
{
    filling_ = true;
    box_->clear();
    for (const boost::json::value& item : items) {
        const auto* object = item.if_object();
        if (!object)
            continue;
        const auto* id = object->if_contains("id");
        const auto* name = object->if_contains("name");
        box_->addItem(name && !name->is_null() ? json::textOf(*name) : QString(),
                      id && !id->is_null() ? json::textOf(*id) : QString());
    }
    filling_ = false;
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
    box_->setCurrentIndex(value_ ? box_->findData(*value_, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1);
}
