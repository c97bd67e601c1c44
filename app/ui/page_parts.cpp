/*
 * Builds page frames and returns the layout that the caller fills. What is created gets the given
 * widget as its parent or ancestor, so it is deleted with that widget. scrollingPage() stacks a
 * bar on the result of scrollingColumn(), which leaves placing the scroll area to its caller.
 */
#include "ui/page_parts.h"

#include "shared/network/styles/colors.h"

#include <QPalette>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>

namespace ui {

QVBoxLayout* plainPage(QWidget* screen, const QString& objectName)
{
    screen->setObjectName(objectName);
    // A child widget does not fill its own background by default; with this it paints the
    // palette's Window colour set below.
    screen->setAutoFillBackground(true);
    QPalette background = screen->palette();
    background.setColor(QPalette::Window, ColorManager::white);
    screen->setPalette(background);
    auto* page = new QVBoxLayout(screen);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    return page;
}

ScrollingColumn scrollingColumn(QWidget* parent, int margin, int spacing)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    // The body gets its layout before it is handed over; a layout added after setWidget() would
    // leave the body invisible.
    scroll->setWidget(body);
    return {scroll, column};
}

QHBoxLayout* chipRow(QWidget* strip)
{
    auto* outer = new QHBoxLayout(strip);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(strip);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Less the row's margins of 4 above and 4 below, this leaves up to 48 for a chip.
    scroll->setFixedHeight(56);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    scroll->setWidget(content);
    return row;
}

QVBoxLayout* scrollingPage(QWidget* screen, QWidget* bar, const QString& objectName, int margin, int spacing)
{
    screen->setObjectName(objectName);
    screen->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    const ScrollingColumn body = scrollingColumn(screen, margin, spacing);
    // The struct carries no pointer to the body, so it is reached as the widget its layout is
    // installed on.
    body.column->parentWidget()->setObjectName(objectName + QStringLiteral("Content"));
    outer->addWidget(body.scroll, 1);
    return body.column;
}

} // namespace ui
