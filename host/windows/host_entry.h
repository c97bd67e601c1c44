#pragma once
// Process preparation of the Windows host: the debug console and the launch arguments.

#include <string>
#include <vector>

// Gives the process a console of its own and points standard output and error at it.
void OpenDebugConsole();

// The launch arguments in UTF-8, in command-line order, without the program's name.
std::vector<std::string> CollectLaunchArguments();

// UTF-16 to UTF-8; no text, or text that cannot be converted (an unpaired surrogate), gives "".
std::string WideToUtf8(const wchar_t* text);
