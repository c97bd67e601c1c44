#pragma once
// The accent shades of the palette that only a few screens use (the timesheet statuses and periods).

#include "shared/network/styles/colors.h"

namespace ColorManager::material {
inline constexpr QColor orangeAccent = argb(0xFFFFAB40);
inline constexpr QColor redAccent = argb(0xFFFF5252);
inline constexpr QColor blueAccent100 = argb(0xFF82B1FF);
} // namespace ColorManager::material
