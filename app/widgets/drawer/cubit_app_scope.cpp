/*
 * Wraps a screen in a page that creates its CubitApp on first request and lets widgets inside find
 * it by walking up their parents.
 */
#include "widgets/drawer/cubit_app_scope.h"

#include "layout/cubit/cubit.h"

#include <QVBoxLayout>

CubitAppScope::CubitAppScope(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
{
    if (content)
        setObjectName(content->objectName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
}

CubitApp* CubitAppScope::cubit()
{
    if (!cubit_)
        cubit_ = new CubitApp(this);
    return cubit_;
}

CubitApp* CubitAppScope::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<CubitAppScope*>(const_cast<QWidget*>(w)))
            return scope->cubit();
    return nullptr;
}

ui::BackRequestHandler::Answer CubitAppScope::backRequested()
{
    // content_ is a QPointer, so a screen that was destroyed reads as null and the page answers
    // Close itself.
    if (auto* handler = dynamic_cast<ui::BackRequestHandler*>(content_.data()))
        return handler->backRequested();
    return Answer::Close;
}
