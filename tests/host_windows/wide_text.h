/*
 * Converts whole strings between UTF-8 and UTF-16 with the Win32 calls, asking first for the size
 * and then filling the buffer.
 */
#pragma once
// UTF-16 and UTF-8 conversions for the doubles and the harness.

#include <windows.h>

#include <string>

namespace widetext {

inline std::wstring wide(const std::string& text)
{
    // The Win32 call fails on a length of zero, so empty text returns early.
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    return wide;
}

inline std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The explicit length leaves the terminator out of the size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

} // namespace widetext
