#include "main.h"

#include "core/bloc.h"
#include "core/channels.h"
#include "core/route_registry.h"
#include "ui/root.h"

#include "engine/application.h"

#include <QLayout>
#include <QWidget>

namespace main {

QCoro::Task<> main(engine::AppContext* context)
{
    static MyBlocObserver observer;
    bloc::BlocObserver::install(&observer);
    channels::setMessenger(context->messenger);

    auto* root = new ui::Root(context->view);
    context->view->layout()->addWidget(root);
    root->setHome(routes::create(QStringLiteral("TOLVANE")));
    co_return;
}

} // namespace main

extern "C" Q_DECL_EXPORT void quenridge_app_main(engine::AppContext* context)
{
    main::main(context); // runs on by itself
}
