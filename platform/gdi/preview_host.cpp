// /p: the preview lives in a window of the settings dialog, takes no input
// and ends, with 0 and without a word, when that window or its process goes
// or the dialog closes it.
#include "host.h"

namespace gdihost {

HWND Host = NULL;

namespace {
// How often the host is looked at: its going ends the preview within this.
constexpr uint64_t HostCheckMicros = 200000;
HANDLE HostProcess = NULL;
uint64_t NextHostCheck = 0;
bool Ended = false;
}  // namespace

bool Previewing() { return Host != NULL; }

void SetPreviewHost(void* window) {
    StartClock();
    Host = static_cast<HWND>(window);
    // The host's process handle outlives its windows: when the process dies
    // the whole window tree may vanish without a message to this one.
    DWORD process = 0;
    if (Host && GetWindowThreadProcessId(Host, &process) && process != GetCurrentProcessId())
        HostProcess = OpenProcess(SYNCHRONIZE, FALSE, process);
}

void EndPreview() {
    if (Ended) return;
    Ended = true;
    in_Close();
}

bool PreviewEnded() { return Ended; }

void CheckHost() {
    if (!Previewing() || Ended) return;
    uint64_t now = Now();
    if (now < NextHostCheck) return;
    NextHostCheck = now + HostCheckMicros;
    if (!IsWindow(Host) || (HostProcess && WaitForSingleObject(HostProcess, 0) == WAIT_OBJECT_0)) EndPreview();
}

}  // namespace gdihost
