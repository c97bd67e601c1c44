#pragma once
// The icons of the side menu and the notification drawer, compiled into a static library: their
// registration is pulled in by hand before the first use.
void registerDrawerAssets();
