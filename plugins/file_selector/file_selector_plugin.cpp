#include "plugin_api.h"

PLUGIN_EXPORT void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kFileSelectorChannel);
}
