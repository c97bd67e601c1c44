#include "main.h"

#include "core/bloc.h"
#include "core/channels.h"
#include "core/route_registry.h"

#include "engine/application.h"

#include <QLayout>
#include <QWidget>

namespace main {

QCoro::Task<> main(engine::AppContext* context)
{
    static MyBlocObserver observer;
    bloc::BlocObserver::install(&observer);
    channels::setMessenger(context->messenger);

    QWidget* root = routes::create(QStringLiteral("TOLVANE"));
    root->setParent(context->view);
    context->view->layout()->addWidget(root);
    co_return;
}

} // namespace main

extern "C" Q_DECL_EXPORT void quenridge_app_main(engine::AppContext* context)
{
    main::main(context); // runs on by itself
}
