#pragma once
// What the recording engine double offers its plug-in doubles beside the embedding interface.

#include "engine/embedder.h"

extern "C" ENGINE_EXPORT const char* engine_double_registrar_name(engine::PluginRegistrar* registrar);
