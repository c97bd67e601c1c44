/*
 * Appends each call as one line to a shared file, which is opened and closed every time so that
 * several libraries and processes can add to the same record in the order of their calls.
 */
#include "test_record.h"

#include <windows.h>

namespace testrecord {

void append(std::string_view line)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(kRecordVariable, path, MAX_PATH);
    // A length of MAX_PATH or more means that the path did not fit the buffer.
    if (length == 0 || length >= MAX_PATH)
        return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string text(line);
    text += '\n';
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

} // namespace testrecord
