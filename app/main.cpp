#include "main.h"

#include "core/detach.h"
#include "engine/application.h"
#include "modules/modules.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void quenridge_app_main(engine::AppContext* context)
{
    // Each module adds its screens to the route registry before the first screen is shown.
    modules::registerAll();
    detach(main::main(context));
}
