#include "widgets/container/custom_container_border.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/text.h"

#include <QLabel>
#include <QVBoxLayout>

CustomContainerBorder::CustomContainerBorder(Options options, QWidget* parent)
    : QFrame(parent)
    , child_(options.child)
{
    setObjectName(QStringLiteral("customContainerBorder"));
    // Matched by a property, not by the object name: a screen names its boxes (for tests and the
    // accessibility tree), and a renamed box must keep its border.
    setProperty("containerBorder", true);
    setStyleSheet(QStringLiteral("QFrame[containerBorder=\"true\"] { border: 1px solid %1; }")
                      .arg(styles::css(options.borderColor)));
    if (options.width > 0)
        setFixedWidth(options.width);

    // The column holds caption and content; the box places the column.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    outer->addLayout(column);
    outer->setAlignment(column, options.alignment);

    const Qt::Alignment across = options.crossAxisAlignment & Qt::AlignHorizontal_Mask;
    if (options.caption) {
        auto* caption = ui::plainLabel(*options.caption, this);
        caption->setFont(styles::dmSansFont(12));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(styles::css(ColorManager::material::grey)));
        column->addWidget(caption, 0, across);
    }
    if (child_)
        column->addWidget(child_, 0, across);
}
