#pragma once
// The palette. Every screen takes its colours from here.

#include <QColor>

namespace ColorManager {

constexpr QColor argb(unsigned int value)
{
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, (value >> 24) & 0xFF);
}

// Primary buttons, field labels, focused underlines, table header.
inline constexpr QColor mainColor = argb(0xFF6758EA);
// Screen bars, dark panels, toast text.
inline constexpr QColor mainColorDark = argb(0xFF1B1642);
inline constexpr QColor mainColorWhite = argb(0xFF867BFF);
inline constexpr QColor mainColorDefault = argb(0xFF2196F3);
inline constexpr QColor secondColor = argb(0xFFC4D6FA);
inline constexpr QColor secondColorWithOpacity = argb(0xCCC4D6FA);
inline constexpr QColor secondColorHalfOpaque = argb(0xFFF6F9FF);
inline constexpr QColor secondColorSettingAppBar = argb(0xFFF3F8FF);
inline constexpr QColor primaryBTNColorYellow = argb(0xFFFAE1BE);
inline constexpr QColor primaryBTNColorYellowCard = argb(0xFFF5C47B);
inline constexpr QColor warningColor = QColor(249, 101, 91);
// The off-white of light texts and card backgrounds.
inline constexpr QColor white = argb(0xFFFBFCFF);
inline constexpr QColor black = argb(0xFF000000);
// Borders and zebra rows (at reduced opacity).
inline constexpr QColor gray = argb(0xFFD3D0D0);
inline constexpr QColor red = argb(0xFFFF0000);

} // namespace ColorManager

// The toolkit's standard colours that screens name by their own name (green, red, orange …).
namespace ColorManager::material {
inline constexpr QColor pureWhite = argb(0xFFFFFFFF);
inline constexpr QColor green = argb(0xFF4CAF50);
inline constexpr QColor lightGreen = argb(0xFF8BC34A);
inline constexpr QColor red = argb(0xFFF44336);
inline constexpr QColor red700 = argb(0xFFD32F2F); // the error colour of form fields
inline constexpr QColor orange = argb(0xFFFF9800);
inline constexpr QColor amber = argb(0xFFFFC107);
inline constexpr QColor blue = argb(0xFF2196F3);
inline constexpr QColor blueAccent = argb(0xFF448AFF);
inline constexpr QColor grey = argb(0xFF9E9E9E);
inline constexpr QColor grey200 = argb(0xFFEEEEEE);
inline constexpr QColor grey300 = argb(0xFFE0E0E0);
inline constexpr QColor black54 = argb(0x8A000000);
inline constexpr QColor black87 = argb(0xDD000000);
inline constexpr QColor snackBarGrey = argb(0xFF323232);
inline constexpr QColor indigo = argb(0xFF3F51B5);
inline constexpr QColor deepPurple = argb(0xFF673AB7);
inline constexpr QColor red600 = argb(0xFFE53935);
inline constexpr QColor green600 = argb(0xFF43A047);
inline constexpr QColor greenAccent = argb(0xFF69F0AE);
inline constexpr QColor grey850 = argb(0xFF303030);
inline constexpr QColor grey400 = argb(0xFFBDBDBD);
inline constexpr QColor blueGrey = argb(0xFF607D8B);
inline constexpr QColor black38 = argb(0x61000000);
inline constexpr QColor orange700 = argb(0xFFF57C00);
} // namespace ColorManager::material
