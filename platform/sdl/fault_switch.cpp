// VELKARO_FAULT names one step to fail, for the tests of the fatal message
// on a real screen.
#include <SDL.h>

#include "../portable/test_hooks.h"

namespace {

const char* Asked;

HRESULT FaultAsked(Call call) { return SDL_strcmp(Asked, CallName(call)) == 0 ? DDERR_GENERIC : 0; }

const bool Hooked = [] {
    Asked = SDL_getenv("VELKARO_FAULT");
    if (Asked && *Asked) win_SetFaultHook(FaultAsked);
    return true;
}();

}  // namespace
