/*
 * Answers calls on the permissions channel with "not implemented".
 */
#include "plugin_api.h"

PLUGIN_EXPORT void PermissionsPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kPermissionsChannel);
}
