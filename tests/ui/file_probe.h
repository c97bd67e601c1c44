#pragma once
// How often this process tried to open or look at a path under /nonexistent/ (tests/ui/file_probe.cpp).

namespace fileprobe {
int hitCount();
void reset();
} // namespace fileprobe
