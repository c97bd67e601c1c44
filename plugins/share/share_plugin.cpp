#include "plugin_api.h"

PLUGIN_EXPORT void SharePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kShareChannel);
}
