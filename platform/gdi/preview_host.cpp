// /p: the preview lives in a window of the settings dialog, takes no input
// and ends, with 0 and without a word, when that window or its process goes
// or the dialog closes it.
#include "gdi_backend.h"

namespace gdibackend {

namespace {
// How often the host is looked at: its going ends the preview within this.
constexpr uint64_t HostCheckMicros = 200000;
}  // namespace

bool Previewing() { return Gdi.host != NULL; }

void SetPreviewHost(void* window) {
    StartClock();
    Gdi.host = static_cast<HWND>(window);
    // The host's process handle outlives its windows: when the process dies
    // the whole window tree may vanish without a message to this one.
    DWORD process = 0;
    if (Gdi.host && GetWindowThreadProcessId(Gdi.host, &process) && process != GetCurrentProcessId())
        Gdi.hostProcess = OpenProcess(SYNCHRONIZE, FALSE, process);
}

void EndPreview() {
    if (Gdi.ended) return;
    Gdi.ended = true;
    in_Close();
}

bool PreviewEnded() { return Gdi.ended; }

void CheckHost() {
    if (!Previewing() || Gdi.ended) return;
    uint64_t now = Now();
    if (now < Gdi.nextHostCheck) return;
    Gdi.nextHostCheck = now + HostCheckMicros;
    if (!IsWindow(Gdi.host) || (Gdi.hostProcess && WaitForSingleObject(Gdi.hostProcess, 0) == WAIT_OBJECT_0))
        EndPreview();
}

}  // namespace gdibackend
