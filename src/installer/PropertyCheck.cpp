// The installer's check of its public properties, run before anything is installed.
#include <array>
#include <string>

#include "installer/CommandLineValue.h"

#include <windows.h>

// After windows.h, whose types they use.
#include <msi.h>
#include <msiquery.h>

namespace {

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
    DWORD length = 0;
    wchar_t none[1] = L"";
    if (MsiGetPropertyW(install, name, none, &length) != ERROR_MORE_DATA) {
        return {};
    }
    std::wstring value(length + 1, L'\0');
    length = static_cast<DWORD>(value.size());
    if (MsiGetPropertyW(install, name, value.data(), &length) != ERROR_SUCCESS) {
        return {};
    }
    value.resize(length);
    return value;
}

// Shown in a box, or written to the installer's log when it runs without one.
void Refuse(MSIHANDLE install, const std::wstring& message) {
    const MSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, message.c_str());
    MsiProcessMessage(install, static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK), record);
    MsiCloseHandle(record);
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall CheckProperties(MSIHANDLE install) {
    for (const wchar_t* name : std::array{L"INTERVAL", L"PROGRAMS"}) {
        if (!tarnweld::installer::FitsCommandLine(Property(install, name))) {
            Refuse(install, std::wstring(L"Tarnweld: the value of ") + name +
                                L" holds a quotation mark or a control character, which the "
                                L"command line that starts the program at logon cannot carry. "
                                L"Nothing was installed.");
            return ERROR_INSTALL_FAILURE;
        }
    }
    return ERROR_SUCCESS;
}
