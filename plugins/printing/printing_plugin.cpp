/*
 * Hands the registrar and the printing channel to the shared not-implemented registration.
 */
#include "plugin_api.h"

PLUGIN_EXPORT void PrintingPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kPrintingChannel);
}
