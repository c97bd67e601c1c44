/*
 * Stacks an optional caption over the caller's widget inside a padded frame and paints the frame's
 * border itself. The constructor fixes the layout; only the border colour is needed again, at each
 * paint.
 */
#include "widgets/container/custom_container_border.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

CustomContainerBorder::CustomContainerBorder(Options options, QWidget* parent)
    : QFrame(parent)
    , child_(options.child)
    , borderColor_(options.borderColor)
{
    setObjectName(QStringLiteral("customContainerBorder"));
    // The sheet keeps room for the border; its colour is the caller's, so the box paints it.
    ui::setRole(this, "container-border");
    if (options.width > 0)
        setFixedWidth(options.width);

    // The column holds caption and content; the box places the column.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    outer->addLayout(column);
    outer->setAlignment(column, options.alignment);

    // Only the horizontal part is passed on. If the option has no horizontal flag, the result is 0
    // and the layout stretches caption and content across the column.
    const Qt::Alignment across = options.crossAxisAlignment & Qt::AlignHorizontal_Mask;
    // An empty string still makes a caption label; only a missing one leaves it out.
    if (options.caption) {
        auto* caption = ui::plainLabel(*options.caption, this);
        caption->setFont(styles::dmSansFont(12));
        ui::setRole(caption, "container-caption");
        column->addWidget(caption, 0, across);
    }
    // Adding it to the layout makes the box its parent. Without a child the box holds just the
    // caption, if there is one.
    if (child_)
        column->addWidget(child_, 0, across);
}

void CustomContainerBorder::paintEvent(QPaintEvent* event)
{
    // The base paints first, so that the border lies on top of the styled background.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(borderColor_);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height. For a 100x40
    // box the rectangle is 99x39, which puts the right and bottom lines on the last visible column
    // and row.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
