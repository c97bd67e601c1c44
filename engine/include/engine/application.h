#pragma once
// What the engine hands to the application's entry point.

#include "engine/channels.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace engine {

struct AppContext {
    QWidget* view = nullptr;            // fill it with the application's root
    Messenger* messenger = nullptr;     // named channels to the plug-ins
    std::vector<std::string> arguments; // launch arguments, UTF-8
    // Call once the view holds the first screen. The engine draws no frame before it, so a host
    // that shows its window on the first frame never shows an empty one.
    std::function<void()> firstScreenReady;
};

// The application library exports this symbol with the signature below.
inline constexpr const char* kAppEntrySymbol = "quenridge_app_main";
using AppEntryPoint = void (*)(AppContext*);

// It may export this one too: the preload (see ApplicationPreload) calls it on its own thread once the
// library is loaded, while the toolkit starts. For work that needs neither the application object nor
// the interface thread.
inline constexpr const char* kAppPrepareSymbol = "quenridge_app_prepare";
using AppPreparePoint = void (*)();

} // namespace engine
