/*
 * Answers calls on the PDF rendering channel with "not implemented".
 */
#include "plugin_api.h"

PLUGIN_EXPORT void PdfRenderPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kPdfRenderChannel);
}
