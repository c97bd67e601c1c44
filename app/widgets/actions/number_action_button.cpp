/*
 * Puts one icon button in a row and ties its click to the route in look_. build() runs at
 * construction and again before each showing, so a changed permission takes effect the next time
 * the widget appears. Without the permission, the size hints and the size policy together make the
 * widget take no room.
 */
#include "widgets/actions/number_action_button.h"

#include "core/route_registry.h"
#include "modules/permissions/permissions.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "ui/style_roles.h"
#include "widgets/container/asset_image.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <boost/json/object.hpp>

NumberActionButton::NumberActionButton(QString number, QString source, Look look, QWidget* parent)
    : QWidget(parent)
    , number_(std::move(number))
    , source_(std::move(source))
    , look_(std::move(look))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new QPushButton(look_.label, this);
    button_->setObjectName(QStringLiteral("numberAction"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setIcon(assets::tintedIcon(look_.icon, Qt::white, QSize(18, 18)));
    button_->setIconSize(QSize(18, 18));
    ui::setRole(button_, "number-action");
    button_->setSizePolicy(look_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button_, &QPushButton::clicked, this, &NumberActionButton::open);
    row->addWidget(button_);
    // The stretch takes the spare width, so a fixed button stays at the leading edge.
    if (!look_.fullWidth)
        row->addStretch();
    build();
}

void NumberActionButton::build()
{
    const bool allowed = PermissionChat::hasSmsViewAnyPermission();
    button_->setVisible(allowed);
    // A hidden button that kept the expanding policy would still let the empty widget claim width.
    setSizePolicy(allowed ? (look_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Preferred) : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

QSize NumberActionButton::sizeHint() const
{
    // isHidden() tells of the button's own state; isVisible() would also be false before the
    // parent is shown and give a size of zero too early.
    return button_->isHidden() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize NumberActionButton::minimumSizeHint() const
{
    return button_->isHidden() ? QSize(0, 0) : QWidget::minimumSizeHint();
}

void NumberActionButton::showEvent(QShowEvent* event)
{
    build();
    QWidget::showEvent(event);
}

void NumberActionButton::open()
{
    boost::json::object arguments{{"number", number_.toStdString()}, {"source", source_.toStdString()}};
    components::navigateTo(this, routes::create(look_.route, arguments));
}
