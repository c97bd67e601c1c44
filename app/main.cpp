#include "main.h"

#include "engine/application.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void quenridge_app_main(engine::AppContext* context)
{
    main::main(context); // runs on by itself
}
