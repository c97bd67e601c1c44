#pragma once
// What the engine hands to the application's entry point.

#include "engine/channels.h"

#include <string>
#include <vector>

class QWidget;

namespace engine {

struct AppContext {
    QWidget* view = nullptr;           // fill it with the application's root
    Messenger* messenger = nullptr;    // named channels to the plug-ins
    std::vector<std::string> arguments; // launch arguments, UTF-8
};

// The application library exports this symbol with the signature below.
inline constexpr const char* kAppEntrySymbol = "quenridge_app_main";
using AppEntryPoint = void (*)(AppContext*);

} // namespace engine
