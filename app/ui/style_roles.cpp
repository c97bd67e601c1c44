#include "ui/style_roles.h"

#include <QStyle>
#include <QWidget>

namespace ui {

namespace {

// A widget already polished keeps its old look until polished again.
void repolish(QWidget* widget)
{
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

} // namespace

void setRole(QWidget* widget, const char* role)
{
    setState(widget, "role", QVariant(QString::fromLatin1(role)));
}

void setState(QWidget* widget, const char* property, const QVariant& value)
{
    if (widget->property(property) == value)
        return;
    widget->setProperty(property, value);
    repolish(widget);
}

} // namespace ui
