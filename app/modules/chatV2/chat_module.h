#pragma once
// Chat: the chat connection, the chat home, rooms, messages, media and voice.

namespace chat {

// Adds the module's screens to the route registry. Called once at start, before the first screen.
void registerModule();

} // namespace chat
