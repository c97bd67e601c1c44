// Stands in for the system's dwmapi.dll in the tests (loaded with the override dwmapi=n,b) and
// records each window attribute set, with its value when it is 4 bytes wide.

#include "test_record.h"

#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    const std::string shown = value && size == 4 ? std::to_string(*static_cast<const INT32*>(value)) : "?";
    testrecord::append("DwmSetWindowAttribute " + std::to_string(attribute) + " " + shown + " " + std::to_string(size));
    return S_OK;
}
