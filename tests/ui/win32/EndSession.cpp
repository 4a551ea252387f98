// Ends the session for one window as the system does at a logoff: asks whether it may end, then
// ends it. Usage: tarnweld_test_end_session CAPTION. Status 0 once the window took the end, 1
// when no dialog of that caption shows within 30 s, 2 when the window refused.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 1;
    }
    HWND dialog = nullptr;
    for (int tries = 0; tries < 300 && dialog == nullptr; ++tries) {
        dialog = FindWindowA("#32770", argv[1]);
        if (dialog == nullptr) {
            Sleep(100);
        }
    }
    if (dialog == nullptr) {
        return 1;
    }
    DWORD_PTR answer = FALSE;
    if (!SendMessageTimeoutW(dialog, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 10'000,
                             &answer) ||
        answer == FALSE) {
        return 2;
    }
    SendMessageTimeoutW(dialog, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 10'000,
                        nullptr);
    return 0;
}
