// The entry of velkaro.scr. Windows starts a screen saver with /s to run it,
// /p <window> for the preview in the settings dialog, /c[:<window>] or
// nothing for its settings, and /a for a password change. /s runs the
// program on the primary monitor at the desktop's resolution, /p runs it
// inside the given window; neither ever changes the display mode.
#include <windows.h>

#include <cstdio>

#include "gdi_backend.h"
#include "scr_options.h"

int WINAPI VelkaroMessageBox1251(HWND window, LPCSTR text, LPCSTR caption, UINT type);

namespace {

// "У Velkaro нет настроек." in Windows-1251, as the program's other message.
const char NoSettingsText[] = "\xD3 Velkaro \xED\xE5\xF2 \xED\xE0\xF1\xF2\xF0\xEE\xE5\xEA.";

// VELKARO_STATS=<file> asks for the frames drawn and the seconds run, for
// benchmarks that cannot read the screen.
void WriteStatistics() {
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"VELKARO_STATS", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    FILE* file = _wfopen(path, L"w");
    if (!file) return;
    std::fprintf(file, "frames %llu\nmicroseconds %llu\n", static_cast<unsigned long long>(gdibackend::FrameCount()),
                 static_cast<unsigned long long>(bk_NowMicros()));
    std::fclose(file);
}

int RunProgram() {
    bk_NowMicros();  // the clock starts with the program
    int code = win_RunProgram();
    WriteStatistics();
    return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    scroptions::Arguments arguments = scroptions::ParseArguments(commandLine, UINTPTR_MAX);
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(arguments.window));
    switch (arguments.option) {
    case L's': return RunProgram();
    case L'p':
        if (window == NULL || !IsWindow(window)) return 0;
        gdibackend::SetPreviewHost(window);
        return RunProgram();
    case L'c':
    case 0: {
        HWND owner = window != NULL && IsWindow(window) ? window : NULL;
        VelkaroMessageBox1251(owner, NoSettingsText, "Velkaro", MB_OK);
        return 0;
    }
    default: return 0;
    }
}
