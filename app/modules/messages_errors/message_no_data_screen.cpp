/*
 * Builds the whole empty view once, in the constructor, from the options it is given; nothing is
 * redrawn later. The options stay in a member because the button's handler needs the form builder
 * long after construction.
 */
#include "modules/messages_errors/message_no_data_screen.h"

#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/asset_image.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
constexpr int iconHeight = 120;
} // namespace

MessageNoDataScreen::MessageNoDataScreen(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , message_(ui::plainLabel({}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);

    auto* iconBox = ui::plainLabel({}, this);
    iconBox->setObjectName(QStringLiteral("noDataIcon"));
    iconBox->setPixmap(assets::tinted(options_.imagePath, ColorManager::mainColor, QSize(iconHeight, iconHeight)));
    iconBox->setContentsMargins(20, 20, 20, 20);
    ui::setRole(iconBox, "no-data-icon");
    column->addWidget(iconBox, 0, Qt::AlignHCenter);

    message_->setObjectName(QStringLiteral("noDataMessage"));
    message_->setTextFormat(Qt::RichText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setFont(styles::dmSansFont(18, 600));
    ui::setRole(message_, "no-data-text");
    // The label is rich text, so the name is escaped to keep "<" or "&" in it from being read as
    // markup. "Customers" gives "You have no customers yet." with the name in red.
    message_->setText(QStringLiteral("You have no <span style=\"color: %1;\">%2</span> yet.")
                          .arg(ColorManager::red.name(), options_.entityName.toLower().toHtmlEscaped()));
    column->addWidget(message_);

    // Centred in the space given: stretches above and below.
    const auto closeColumn = qScopeGuard([column] { column->addStretch(1); });
    // Both this return and the normal end of the constructor run closeColumn, so the lower stretch
    // is added after the last widget either way.
    if (!options_.showAddButton)
        return;
    auto* invitation = ui::plainLabel(QStringLiteral("Get started now"), this);
    invitation->setAlignment(Qt::AlignCenter);
    invitation->setFont(styles::dmSansFont(16));
    ui::setRole(invitation, "no-data-text");
    column->addWidget(invitation);

    // The name is used as it was given, only in capitals: "Customers" gives "NEW CUSTOMERS".
    addButton_ = new QPushButton(QStringLiteral("NEW ") + options_.entityName.toUpper(), this);
    addButton_->setObjectName(QStringLiteral("noDataAddButton"));
    addButton_->setCursor(Qt::PointingHandCursor);
    addButton_->setFont(styles::dmSansFont(15, 700));
    ui::setRole(addButton_, "no-data-add");
    // The form is built on each click, not in advance. Without a builder the click does nothing;
    // calling an empty std::function would throw.
    connect(addButton_, &QPushButton::clicked, this, [this] {
        if (options_.addScreenBuilder)
            components::navigateTo(this, options_.addScreenBuilder());
    });
    column->addWidget(addButton_, 0, Qt::AlignHCenter);
}
