#pragma once
// Start-up logic that every host shares: the main window's parameters and their DPI scaling, the
// conversion of launch arguments to UTF-8, the theme rule and the plug-in registration order.
// Free of Qt and of the Windows API.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class PluginRegistrar;
} // namespace engine

namespace host {

inline constexpr std::string_view kWindowTitle = "TOLVANE";
inline constexpr int kOriginX = 10;
inline constexpr int kOriginY = 10;
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;
inline constexpr const char* kProjectFolder = "data";

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// Scales a logical geometry by dpi / 96, truncating each value toward zero (120 DPI: 10 -> 12).
Geometry scaleToDpi(Geometry logical, unsigned dpi);

// UTF-16 to UTF-8; text that holds an unpaired surrogate gives an empty text.
std::string utf16ToUtf8(std::u16string_view text);

// "AppsUseLightTheme" to the dark title-bar flag: 0 gives dark (1), any other value light (0); an
// unreadable value gives none (the title bar stays as it is).
std::optional<std::int32_t> darkTitleBarFlag(std::optional<std::uint32_t> appsUseLightTheme);

struct NativePlugin {
    const char* registrationName;
    void (*registerWithRegistrar)(engine::PluginRegistrar*);
};

// The ten native plug-ins in registration order.
const std::vector<NativePlugin>& nativePlugins();

// Asks the engine for each plug-in's registrar, in order, and registers the plug-in with it.
void RegisterNativePlugins(engine::Engine& engine);

} // namespace host
