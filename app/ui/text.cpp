#include "ui/text.h"

#include "shared/network/styles/style_sheet.h"
#include "ui/bubble_text.h"
#include "ui/style_roles.h"

#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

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

QString firstLine(const QString& text)
{
    const auto end = std::find_if(text.cbegin(), text.cend(), isLineBreak);
    return end == text.cend() ? text : text.first(end - text.cbegin()) + QChar(0x2026);
}

void setPlainToolTip(QWidget* widget, const QString& text)
{
    if (widget)
        widget->setToolTip(toolTipText(text));
}

namespace {

// A plain label in DM Sans, named and styled by `role`.
QLabel* roleLabel(const QString& text, QWidget* parent, const char* role, int pixelSize, int weight)
{
    auto* label = plainLabel(text, parent);
    label->setObjectName(QLatin1String(role));
    label->setFont(styles::dmSansFont(pixelSize, weight));
    ui::setRole(label, role);
    return label;
}

} // namespace

QLabel* heading(const QString& text, QWidget* parent, int pixelSize)
{
    return roleLabel(text, parent, "heading", pixelSize, 700);
}

QLabel* caption(const QString& text, QWidget* parent, int pixelSize)
{
    return roleLabel(text, parent, "caption", pixelSize, 500);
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
