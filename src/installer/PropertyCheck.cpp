// The installer's check of its public properties, run before anything is installed: it writes
// the arguments that the program starts with into TARNWELD_ARGUMENTS, or refuses them.
#include <cwctype>
#include <string>

#include "installer/CommandLineValue.h"

#include <windows.h>

// After windows.h, whose types they use.
#include <msi.h>
#include <msiquery.h>

namespace {

// A text that an installer call writes into a buffer, once it has told how long it is.
template <typename Call>
std::wstring Answer(const Call& call) {
    DWORD length = 0;
    wchar_t none[1] = L"";
    if (call(none, &length) != ERROR_MORE_DATA) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    length = static_cast<DWORD>(text.size());
    if (call(text.data(), &length) != ERROR_SUCCESS) {
        return {};
    }
    text.resize(length);
    return text;
}

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
    return Answer([&](wchar_t* buffer, DWORD* length) {
        return MsiGetPropertyW(install, name, buffer, length);
    });
}

// The folder the program goes to, known once the costs are final; it ends with a backslash.
std::wstring InstallFolder(MSIHANDLE install) {
    return Answer([&](wchar_t* buffer, DWORD* length) {
        return MsiGetTargetPathW(install, L"INSTALLDIR", buffer, length);
    });
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

// Shown in a box, or written to the installer's log when it runs without one.
UINT Refuse(MSIHANDLE install, const std::wstring& message) {
    const MSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, message.c_str());
    MsiProcessMessage(install, static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK), record);
    MsiCloseHandle(record);
    return ERROR_INSTALL_FAILURE;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall CheckProperties(MSIHANDLE install) {
    std::wstring mode = Lower(Property(install, L"MODE"));
    if (mode.empty()) {
        mode = L"logon";
    }
    if (mode != L"logon" && mode != L"service") {
        return Refuse(install,
                      L"Tarnweld: MODE is logon (a window at every logon, the default) "
                      L"or service (a service with no window). Nothing was installed.");
    }
    const std::wstring program =
        InstallFolder(install) + (mode == L"service" ? L"tarnweld-service.exe" : L"tarnweld.exe");
    const tarnweld::installer::InstalledArguments arguments = tarnweld::installer::ArgumentsOf(
        Property(install, L"INTERVAL"), Property(install, L"PROGRAMS"), program.size());
    if (!arguments.refusal.empty()) {
        return Refuse(install, arguments.refusal);
    }
    MsiSetPropertyW(install, L"TARNWELD_ARGUMENTS", arguments.arguments.c_str());
    return ERROR_SUCCESS;
}
