// The SDL back end's paced sleep and its look for input on a real X server:
// frame after frame, the look, the update sent, the sleep to a 60 Hz
// deadline. Events come from other clients as ClientMessages; the look that
// finds each must come at most two looks after the server passed it on (the
// next look, or the one after when it lands between a sleep and the look
// that trusts it). Checks: a quiet
// connection is found quiet; one event sent while a frame is drawn, and one
// sent during the sleep, each found; streams at 125 Hz and 1 kHz, several
// events a frame, every event found in time. Prints PASS/FAIL lines; exits
// 1 on any failure, 77 where there is no X server or no shared memory.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "x11_framebuffer.h"
#include "x11_pending.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Period = std::chrono::microseconds(16667);

SDL_Window* Shown = nullptr;
x11framebuffer::Framebuffer* Buffer = nullptr;
std::atomic<long> Looks{0};
bool LastPending = false;
// The current check's events, by number: the looks made when the server had
// passed each on, and the look that found it (0: not found).
constexpr int MaxEvents = 2048;
std::mutex Lock;
std::vector<long> SentAt, FoundAt;
int Failures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what);
    Failures += !ok;
}

// Another client's connection, one per thread that sends.
struct Sender {
    Display* display = XOpenDisplay(nullptr);
    ::Window target;
    Atom type = XInternAtom(display, "VELKARO_WATCH_PROBE", False);
    explicit Sender(::Window window) : target(window) {}
    ~Sender() { XCloseDisplay(display); }
    // Passed on by the server once this returns.
    void Send() {
        long number;
        {
            std::lock_guard<std::mutex> hold(Lock);
            number = long(SentAt.size());
            SentAt.push_back(-1);
        }
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = number;
        XSendEvent(display, target, False, NoEventMask, &event);
        XSync(display, False);
        std::lock_guard<std::mutex> hold(Lock);
        SentAt[size_t(number)] = Looks;
    }
};

// The back end's look: when anything is pending, SDL's pump takes it all.
void Look() {
    LastPending = x11pending::Pending(Shown);
    const long look = ++Looks;
    if (!LastPending) return;
    x11pending::Pumped();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_SYSWMEVENT || event.syswm.msg->msg.x11.event.type != ClientMessage) continue;
        const long number = event.syswm.msg->msg.x11.event.xclient.data.l[0];
        std::lock_guard<std::mutex> hold(Lock);
        if (number >= 0 && number < MaxEvents) FoundAt[size_t(number)] = look;
    }
}

// A frame's update on its way to the server, as the surface presenter sends one.
void Draw() {
    SDL_Surface* surface = Buffer->Surface();
    SDL_Rect rect{int(Looks % 200), 20, 40, 40};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, 200, uint8_t(Looks * 7), 40));
    Buffer->Send(&rect, 1);
}

void Sleep() { x11pending::SleepUntil(Shown, Clock::now() + Period); }

void Frame(const std::function<void()>& whileDrawing = [] {}) {
    Look();
    whileDrawing();
    Draw();
    Sleep();
}

// Runs frames until `quiet` looks in a row find nothing; false if that never comes.
bool Settle(int quiet) {
    for (int frame = 0, inRow = 0; frame < 300; ++frame) {
        Frame();
        inRow = LastPending ? 0 : inRow + 1;
        if (inRow >= quiet) return true;
    }
    return false;
}

void Begin() {
    std::lock_guard<std::mutex> hold(Lock);
    SentAt.clear();
    SentAt.reserve(MaxEvents);
    FoundAt.assign(MaxEvents, 0);
}

bool AllFoundInTime() {
    std::lock_guard<std::mutex> hold(Lock);
    for (size_t i = 0; i < SentAt.size(); ++i) {
        if (FoundAt[i] == 0) {
            std::printf("  event %zu of %zu never found\n", i + 1, SentAt.size());
            return false;
        }
        // Found before its sender saw the server's answer counts as in time.
        if (SentAt[i] >= 0 && FoundAt[i] - SentAt[i] > 2) {
            std::printf("  event %zu found %ld looks after it was passed on\n", i + 1, FoundAt[i] - SentAt[i]);
            return false;
        }
    }
    return !SentAt.empty();
}

}  // namespace

int main() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("SKIP: no X server (%s)\n", SDL_GetError());
        return 77;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    Shown = SDL_CreateWindow("watch", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
    Buffer = Shown ? x11framebuffer::Framebuffer::For(Shown) : nullptr;
    if (!Buffer) {
        std::printf("SKIP: no X shared-memory framebuffer here\n");
        return 77;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(Shown, &info);
    const ::Window target = info.info.x11.window;
    const int connection = ConnectionNumber(info.info.x11.display);
    Sender sender(target);

    Check(Settle(10), "a quiet connection is found quiet, frame after frame");

    Begin();
    bool settled = true;
    for (int i = 0; i < 20; ++i) {
        settled = settled && Settle(3);
        Frame([&] {
            sender.Send();
            // On our socket before the update is written.
            pollfd arrived{connection, POLLIN, 0};
            poll(&arrived, 1, 1000);
        });
        Frame();
    }
    Check(settled && AllFoundInTime(), "an event sent while a frame is drawn is found by the next look, 20 times");

    Begin();
    for (int i = 0; i < 20; ++i) {
        settled = settled && Settle(3);
        std::thread during([&] {
            Sender own(target);
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + i % 10));
            own.Send();
        });
        Frame();
        during.join();
        Frame();
        Frame();
    }
    Check(settled && AllFoundInTime(), "an event sent during the sleep is found by the look after it, 20 times");

    for (int hertz : {125, 1000}) {
        Begin();
        Settle(3);
        std::atomic<bool> streaming{true};
        std::thread stream([&] {
            Sender own(target);
            auto next = Clock::now();
            for (int i = 0; i < hertz / 2; ++i) {  // half a second
                own.Send();
                next += std::chrono::microseconds(1000000 / hertz);
                std::this_thread::sleep_until(next);
            }
            streaming = false;
        });
        while (streaming) Frame();
        stream.join();
        Frame();
        Frame();
        char what[96];
        std::snprintf(what, sizeof what, "a stream at %d Hz: every event found in time", hertz);
        Check(AllFoundInTime(), what);
    }

    delete Buffer;
    SDL_DestroyWindow(Shown);
    SDL_Quit();
    return Failures ? 1 : 0;
}
