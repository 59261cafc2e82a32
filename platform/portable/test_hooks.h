// What tests see and change of the layer: faults on its calls, and counts
// of what the program asked for. Only the headless back end (for the test
// suites) and the web page (a fault a page asks for) use it.
#pragma once
#include "platform.h"

// The calls that can be made to fail.
enum class Call {
    DirectDrawCreate,
    SetCooperativeLevel,
    SetDisplayMode,
    CreateSurface,
    CreatePalette,
    GetAttachedSurface,
    SetColorKey,
    SetPalette,
    Lock,
    Unlock,
    BltFast,
    Flip,
    FindResource,
    SetTimer,
    Count
};
const char* CallName(Call call);

// Asked at each of those calls: 0 to let it run; otherwise the result it
// returns at once, with no effect (for FindResource and SetTimer: any
// nonzero value means failure). Without a hook every call runs.
using FaultHook = HRESULT (*)(Call call);
void win_SetFaultHook(FaultHook hook);
HRESULT win_Fault(Call call);

// The program's top-level window, or null.
HWND win_MainWindow();

// How often DefWindowProc has seen this message (window messages below 0x400).
int win_DefWindowProcCount(UINT message);

// How often DeleteFile was asked for, and the last path asked for; this
// layer deletes nothing (system.cpp says why).
int win_DeleteFileRequests(const char** lastPath);
