// The entry of build/data/app_modules.so, the library of the business modules that the program loads
// after its first frame: adds every module's screens to the route registry of app.so.
#include "modules/modules.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void quenridge_register_modules()
{
    modules::registerAll();
}
