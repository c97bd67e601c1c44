#pragma once
// Qt's own menus that would wait for themselves, running a loop of their own inside the event that
// opened them (QMenu::exec): a tool button's drop-down menu, and the context menus of scroll bars and
// spin boxes. A screen that ends while such a loop runs is deleted under the widget that opened it.
// Once installed (by the first navigator), each opens without waiting instead, as a menu that belongs
// to its widget: gone with it, and closed by the navigator with the widget's route.

namespace ui {

void openMenusWithoutWaiting();

} // namespace ui
