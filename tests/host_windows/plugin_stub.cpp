// A native plug-in double: its registration function records its own name and the registrar's.
// Compiled once per plug-in with QUENRIDGE_PLUGIN_FUNCTION set to the plug-in's function name.

#include "engine_double.h"
#include "registrations.h"
#include "test_record.h"

#define QUENRIDGE_TEXT(name) #name
#define QUENRIDGE_NAME_OF(name) QUENRIDGE_TEXT(name)

extern "C" __declspec(dllexport) void QUENRIDGE_PLUGIN_FUNCTION(engine::PluginRegistrar* registrar)
{
    testrecord::append(std::string("plugin ") + QUENRIDGE_NAME_OF(QUENRIDGE_PLUGIN_FUNCTION) + " " +
                       engine_double_registrar_name(registrar));
}
