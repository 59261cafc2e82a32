#include "session_end.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

#include "../portable/backend.h"
#include "command_line.h"
#include "xlib_borrow.h"

namespace sessionend {

namespace {

volatile std::sig_atomic_t EndSignal = 0;
volatile std::sig_atomic_t DeadlineSet = 0;
pid_t Self = 0;

constexpr long GraceMicros = 500000;

void Say(const char* text) {
    ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

// The program did not get to its own end in time: it ends here with the
// status it would have ended with, the display's failure included once the
// fatal message has been shown.
void OnDeadline(int) {
    int boxes = win_MessageBoxCount();
    if (boxes > 0) Say(commandline::DisplayFailedLine);
    _exit(commandline::ExitStatus(0, boxes));
}

// The pump hears the request within one wait for input; where nothing pumps
// (SDL's message box waits for its child, a read or a round trip blocks on
// the display) the deadline ends it.
void OnEndSignal(int) {
    EndSignal = 1;
    if (DeadlineSet) return;
    DeadlineSet = 1;
    itimerval timer{};
    timer.it_value.tv_usec = GraceMicros;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

// SDL shows its message boxes from a child process (a forked X client, or
// zenity); one left behind by a process that ended would stay on the screen
// until someone clicks it. Only the program's own children: theirs may be
// meant to outlive them.
pid_t Forking = 0;
void BeforeFork() { Forking = getpid(); }
void InChild() {
    if (Forking != Self) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Self) _exit(0);
}

// Xlib's own handler calls exit(), and the clean-up that runs then asks the
// dead server about the window and waits for its answer forever, spinning.
int OnXDisplayLost(Display*) { LostDisplay("X"); }

// libwayland-client as SDL loaded it, without linking it: the program also
// runs where no Wayland library is installed.
using GetError = int (*)(void*);
GetError WaylandGetError() {
    static GetError get = [] {
        void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        return library ? reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error")) : nullptr;
    }();
    return get;
}

// The Wayland display of the window, null for any other.
void* WaylandDisplayOf(SDL_Window* window) {
    static SDL_Window* known = nullptr;
    static void* display = nullptr;
    if (window != known) {
        known = window;
        display = nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
            display = info.info.wl.display;
    }
    return display;
}

}  // namespace

void Watch(windowsystem::WindowSystem system) {
    Self = getpid();
    // SDL's own SIGINT and SIGTERM handlers only queue a quit event for its
    // next pump; ours also set the deadline. A signal ignored when the
    // process started (nohup) stays ignored.
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
    struct sigaction deadline {};
    deadline.sa_handler = OnDeadline;
    sigemptyset(&deadline.sa_mask);
    sigaction(SIGALRM, &deadline, nullptr);
    pthread_atfork(BeforeFork, nullptr, InChild);
    // A write to a display server that went away must fail, not kill the
    // process: the library's lost-display path then ends it with 0.
    signal(SIGPIPE, SIG_IGN);
    if (system != windowsystem::WindowSystem::X11) return;
    // SDL installs no handler of its own; the handler is the library's, for
    // every connection.
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set = xlibborrow::Find<SetHandler>("XSetIOErrorHandler")) set(OnXDisplayLost);
}

bool EndRequested(SDL_Window* window) {
    if (void* display = WaylandDisplayOf(window))
        if (GetError get = WaylandGetError(); get && get(display) != 0) LostDisplay("Wayland");
    if (!EndSignal) return false;
    EndSignal = 0;
    return true;
}

// The program keeps nothing that needs saving, so it ends here as it ends on
// any other way out, with 0. Safe in a signal handler: Xlib calls it with
// its connection in any state.
void LostDisplay(const char* display) {
    Say("velkaro: the connection to the ");
    Say(display);
    Say(" display was lost\n");
    _exit(0);
}

}  // namespace sessionend
