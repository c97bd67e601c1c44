#pragma once
// States of CubitApp. They carry nothing: the holder's fields hold the notes.

namespace layout {

struct AppInitialState { };
struct AppNotesLoadingState { };
struct AppNotesLoadedState { };
struct AppNotesErrorState { };

} // namespace layout
