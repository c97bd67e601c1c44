#include "ui/text.h"

#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"

#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QWidget>

namespace ui {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    setPlainText(label, text);
    return label;
}

void setPlainText(QLabel* label, const QString& text)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString toolTipText(const QString& text)
{
    // A tooltip guesses rich text on its own; the escaped form is rich text that shows the literal text.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget* widget, const QString& text)
{
    if (widget)
        widget->setToolTip(toolTipText(text));
}

QLabel* heading(const QString& text, QWidget* parent, int pixelSize)
{
    auto* label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("heading"));
    label->setFont(styles::dmSansFont(pixelSize, 700));
    ui::setRole(label, "heading");
    return label;
}

QLabel* caption(const QString& text, QWidget* parent, int pixelSize)
{
    auto* label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("caption"));
    label->setFont(styles::dmSansFont(pixelSize, 500));
    ui::setRole(label, "caption");
    return label;
}

void clearLayout(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

} // namespace ui
