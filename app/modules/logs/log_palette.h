#pragma once
// The toolkit colours the log screens name, beside the palette's own.

#include "shared/network/styles/colors.h"

namespace ColorManager::logs {
inline constexpr QColor indigo = argb(0xFF3F51B5);
inline constexpr QColor deepPurple = argb(0xFF673AB7);
inline constexpr QColor clearRed = argb(0xFFE53935);
inline constexpr QColor greenAccent = argb(0xFF69F0AE);
inline constexpr QColor entryBackground = argb(0xFF303030);
inline constexpr QColor sizeGrey = argb(0xFFBDBDBD);
} // namespace ColorManager::logs
