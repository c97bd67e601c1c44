/*
 * Answers calls on the emoji picker channel with "not implemented".
 */
#include "plugin_api.h"

PLUGIN_EXPORT void EmojiPickerPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kEmojiPickerChannel);
}
