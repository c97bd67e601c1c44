/*
 * Passes the push channel to registerNotImplemented and handles no method itself.
 */
#include "plugin_api.h"

PLUGIN_EXPORT void PushCorePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kPushCoreChannel);
}
