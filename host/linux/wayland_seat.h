#pragma once
// On a Wayland compositor that has no seat (no keyboard, pointer or touch: a headless compositor, a
// compositor under test or automation), the toolkit's Wayland input context asks the seat that is not
// there for the text direction of the input method, and the program ends with a segmentation fault as
// soon as an empty text field is clicked into or draws its cursor. Without a seat nothing can be typed,
// so the program takes the plain compose input context there instead.
//
// The compositor is asked once, before the toolkit starts, over a connection of our own: the globals it
// offers, up to the reply to a sync.

#include <optional>
#include <string>

namespace host {

// Whether the compositor behind `socketPath` offers a seat; none when it cannot be told (no compositor
// there, no answer within the time-out, a malformed answer).
std::optional<bool> waylandOffersSeat(const std::string& socketPath, int timeoutMs = 1000);

// The socket the toolkit's Wayland plugin would connect to (WAYLAND_DISPLAY, by default "wayland-0", in
// XDG_RUNTIME_DIR unless it is a path); empty when the program will not run on Wayland: another platform
// is asked for, or the socket is handed over as a descriptor (WAYLAND_SOCKET).
std::string waylandSocketPath();

// Before the toolkit starts: where the program will run on a Wayland compositor without a seat and no input
// method is asked for (QT_IM_MODULE), the compose input context is used.
void avoidSeatlessTextInput();

} // namespace host
