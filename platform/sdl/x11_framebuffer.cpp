#include "x11_framebuffer.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>

#if __has_include(<X11/extensions/XShm.h>)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcbext.h>

#include "xlib_borrow.h"
#define VELKARO_XSHM 1
#endif

namespace x11framebuffer {

#ifdef VELKARO_XSHM

namespace {

// Xlib and its shared-memory extension as SDL loaded them (xlib_borrow.h).
struct Calls {
    Status (*GetWindowAttributes)(Display*, Window, XWindowAttributes*);
    Bool (*QueryExtension)(Display*, const char*, int*, int*, int*);
    GC (*CreateGC)(Display*, Drawable, unsigned long, XGCValues*);
    int (*FreeGC)(Display*, GC);
    int (*Flush)(Display*);
    int (*Sync)(Display*, Bool);
    XErrorHandler (*SetErrorHandler)(XErrorHandler);
    Bool (*ShmQueryExtension)(Display*);
    XImage* (*ShmCreateImage)(Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned, unsigned);
    Bool (*ShmAttach)(Display*, XShmSegmentInfo*);
    Bool (*ShmDetach)(Display*, XShmSegmentInfo*);
    Bool (*ShmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
    // Through XCB when it is there: XFlush reads the connection after
    // writing (two system calls a frame that the next look for events makes
    // anyway); XCB's flush only writes, Xlib handing it what it holds first.
    xcb_connection_t* (*GetXCBConnection)(Display*);
    GContext (*GContextFromGC)(GC);
    unsigned (*SendRequest)(xcb_connection_t*, int, struct iovec*, const xcb_protocol_request_t*);
    int (*XcbFlush)(xcb_connection_t*);
    // A connection of our own for the updates (Framebuffer::For says why).
    xcb_connection_t* (*Connect)(const char*, int*);
    int (*HasError)(xcb_connection_t*);
    void (*Disconnect)(xcb_connection_t*);
    int (*FileDescriptor)(xcb_connection_t*);
};

// The MIT-SHM PutImage request as it goes on the wire.
struct PutImageRequest {
    uint8_t major, minor;
    uint16_t length;
    uint32_t drawable, gc;
    uint16_t totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight;
    int16_t dstX, dstY;
    uint8_t depth, format, sendEvent, pad;
    uint32_t shmseg, offset;
};
static_assert(sizeof(PutImageRequest) == 40, "the request's 40 bytes, unpadded");
constexpr uint8_t ShmPutImageMinor = 3;

template <class Function>
bool Take(void* library, const char* name, Function& function) {
    function = library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    return function != nullptr;
}

const Calls* Load() {
    static Calls c;
    static const bool loaded = [] {
        void* x11 = xlibborrow::Library();
        void* ext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return Take(x11, "XGetWindowAttributes", c.GetWindowAttributes) &&
               Take(x11, "XQueryExtension", c.QueryExtension) && Take(x11, "XCreateGC", c.CreateGC) &&
               Take(x11, "XFreeGC", c.FreeGC) && Take(x11, "XFlush", c.Flush) && Take(x11, "XSync", c.Sync) &&
               Take(x11, "XSetErrorHandler", c.SetErrorHandler) &&
               Take(ext, "XShmQueryExtension", c.ShmQueryExtension) && Take(ext, "XShmCreateImage", c.ShmCreateImage) &&
               Take(ext, "XShmAttach", c.ShmAttach) && Take(ext, "XShmDetach", c.ShmDetach) &&
               Take(ext, "XShmPutImage", c.ShmPutImage);
    }();
    static const bool xcb = [] {
        void* x11 = xlibborrow::Library();
        void* x11xcb = dlopen("libX11-xcb.so.1", RTLD_LAZY);
        void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        return Take(x11xcb, "XGetXCBConnection", c.GetXCBConnection) &&
               Take(x11, "XGContextFromGC", c.GContextFromGC) && Take(xcb, "xcb_send_request", c.SendRequest) &&
               Take(xcb, "xcb_flush", c.XcbFlush);
    }();
    static const bool own = [] {
        void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        return Take(xcb, "xcb_connect", c.Connect) && Take(xcb, "xcb_connection_has_error", c.HasError) &&
               Take(xcb, "xcb_disconnect", c.Disconnect) && Take(xcb, "xcb_get_file_descriptor", c.FileDescriptor);
    }();
    if (!xcb) c.GetXCBConnection = nullptr;
    if (!xcb || !own) c.Connect = nullptr;
    return loaded ? &c : nullptr;
}

// All of it, waiting while the socket is full.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd writable{fd, POLLOUT, 0};
            poll(&writable, 1, -1);
        } else {
            return false;
        }
    }
    return true;
}

// A server that cannot reach our memory (another machine) refuses the
// attach with an error, seen while the attach is waited for.
int ShmOpcode = 0;
bool AttachRefused = false;
XErrorHandler OtherErrors = nullptr;

int OnAttachError(Display* display, XErrorEvent* error) {
    if (error->request_code == ShmOpcode) {
        AttachRefused = true;
        return 0;
    }
    return OtherErrors ? OtherErrors(display, error) : 0;
}

}  // namespace

struct Framebuffer::State {
    const Calls& x;
    SDL_Window* window;
    Display* display;
    Window xwindow;
    Visual* visual;
    int depth;
    Uint32 format;
    GC gc = nullptr;
    xcb_connection_t* xcb = nullptr;  // under Xlib's connection; null: send through Xlib
    // Ours alone (null: send on Xlib's). Nothing but our updates goes on it
    // and nothing is awaited from it: XCB only opens it, and its socket is
    // written directly, which spares a poll and XCB's locking every frame.
    xcb_connection_t* own = nullptr;
    int ownFd = -1;
    uint32_t gcontext = 0;  // the GC's id, for the requests
    XShmSegmentInfo shm{};
    XImage* image = nullptr;
    SDL_Surface* surface = nullptr;

    bool Make(int width, int height) {
        image = x.ShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &shm, unsigned(width),
                                 unsigned(height));
        if (!image) return false;
        shm.shmid = -1;
        shm.shmaddr = reinterpret_cast<char*>(-1);
        if (image->bits_per_pixel == 32)
            shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (shm.shmid >= 0) shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        bool attached = false;
        if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
            shm.readOnly = False;
            AttachRefused = false;
            OtherErrors = x.SetErrorHandler(OnAttachError);
            attached = x.ShmAttach(display, &shm);
            x.Sync(display, False);
            x.SetErrorHandler(OtherErrors);
            attached = attached && !AttachRefused;
        }
        // The segment goes once the server and we let go of it.
        if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
        if (attached) {
            image->data = shm.shmaddr;
            surface = SDL_CreateRGBSurfaceWithFormatFrom(image->data, width, height, 32, image->bytes_per_line, format);
            if (surface) return true;
        }
        Drop(attached);
        return false;
    }

    // Only errors come on our own connection (an update racing a segment's
    // replacement, which the next whole update mends): read off as segments
    // change, so that they never pile up.
    void Discard() {
        char errors[1024];
        while (ownFd >= 0 && recv(ownFd, errors, sizeof errors, MSG_DONTWAIT) > 0) {}
    }

    void Drop(bool attached = true) {
        Discard();
        if (surface) SDL_FreeSurface(surface);
        surface = nullptr;
        if (!image) return;
        if (attached) x.ShmDetach(display, &shm);
        if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }
};

Framebuffer* Framebuffer::For(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    const Calls* x = Load();
    if (!x) return nullptr;
    Display* display = info.info.x11.display;
    Window xwindow = info.info.x11.window;
    int event, error;
    XWindowAttributes attributes;
    if (!x->ShmQueryExtension(display) || !x->QueryExtension(display, "MIT-SHM", &ShmOpcode, &event, &error) ||
        !x->GetWindowAttributes(display, xwindow, &attributes) || !attributes.visual)
        return nullptr;
    const Visual* v = attributes.visual;
    Uint32 format = SDL_MasksToPixelFormatEnum(32, Uint32(v->red_mask), Uint32(v->green_mask), Uint32(v->blue_mask), 0);
    if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
    auto* state = new State{*x, window, display, xwindow, attributes.visual, attributes.depth, format};
    state->gc = x->CreateGC(display, xwindow, 0, nullptr);
    if (x->GetXCBConnection) state->xcb = x->GetXCBConnection(display);
    // XCB reads the connection as it writes whenever something waits there,
    // keeping events off the socket where the paced sleep watches for them
    // (x11_pending.h): the check after it would have to read every time. On
    // a connection of our own there is nothing to read; the segment and the
    // GC are the server's, for any client to name. A host's window stays on
    // Xlib's: drawing that fails as it goes must reach Xlib's error handler.
    if (state->xcb && x->Connect && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FOREIGN)) {
        state->own = x->Connect(DisplayString(display), nullptr);
        if (x->HasError(state->own)) {
            x->Disconnect(state->own);
            state->own = nullptr;
        } else {
            state->ownFd = x->FileDescriptor(state->own);
        }
    }
    if (state->gc && x->GContextFromGC) state->gcontext = uint32_t(x->GContextFromGC(state->gc));
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (!state->gc || width <= 0 || height <= 0 || !state->Make(width, height)) {
        if (state->gc) x->FreeGC(display, state->gc);
        if (state->own) x->Disconnect(state->own);
        delete state;
        return nullptr;
    }
    return new Framebuffer(state);
}

Framebuffer::~Framebuffer() {
    state_->Drop();
    state_->x.FreeGC(state_->display, state_->gc);
    if (state_->own) state_->x.Disconnect(state_->own);
    delete state_;
}

SDL_Surface* Framebuffer::Surface() {
    State& s = *state_;
    int width = 0, height = 0;
    SDL_GetWindowSize(s.window, &width, &height);
    if (s.surface && s.surface->w == width && s.surface->h == height) return s.surface;
    s.Drop();
    if (width <= 0 || height <= 0 || !s.Make(width, height)) return nullptr;
    return s.surface;
}

int Framebuffer::Send(const SDL_Rect* rects, int count) {
    State& s = *state_;
    if (!s.image) return -1;
    const int w = s.image->width, h = s.image->height;
    const SDL_Rect whole{0, 0, w, h};
    if (!rects) {
        rects = &whole;
        count = 1;
    }
    PutImageRequest batch[16];
    int batched = 0;
    for (int i = 0; i < count; ++i) {
        SDL_Rect r = rects[i];
        if (r.x < 0) r.w += r.x, r.x = 0;
        if (r.y < 0) r.h += r.y, r.y = 0;
        if (r.x + r.w > w) r.w = w - r.x;
        if (r.y + r.h > h) r.h = h - r.y;
        if (r.w <= 0 || r.h <= 0) continue;
        if (!s.xcb) {
            s.x.ShmPutImage(s.display, s.xwindow, s.gc, s.image, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h),
                            False);
            continue;
        }
        PutImageRequest request{};
        request.minor = ShmPutImageMinor;
        request.drawable = uint32_t(s.xwindow);
        request.gc = s.gcontext;
        request.totalWidth = uint16_t(w);
        request.totalHeight = uint16_t(h);
        request.srcX = uint16_t(r.x);
        request.srcY = uint16_t(r.y);
        request.dstX = int16_t(r.x);
        request.dstY = int16_t(r.y);
        request.srcWidth = uint16_t(r.w);
        request.srcHeight = uint16_t(r.h);
        request.depth = uint8_t(s.depth);
        request.format = ZPixmap;
        request.shmseg = uint32_t(s.shm.shmseg);
        if (s.own) {
            request.major = uint8_t(ShmOpcode);
            request.length = sizeof request / 4;
            batch[batched++] = request;
            if (batched == 16) {
                if (!WriteAll(s.ownFd, batch, sizeof batch)) return -1;
                batched = 0;
            }
            continue;
        }
        // XCB sets the major opcode and the length, and may use the two
        // entries before the request's.
        struct iovec parts[3] = {{}, {}, {&request, sizeof request}};
        const xcb_protocol_request_t info{1, nullptr, uint8_t(ShmOpcode), 1};
        s.x.SendRequest(s.xcb, 0, parts + 2, &info);
    }
    if (s.own) {
        if (batched && !WriteAll(s.ownFd, batch, sizeof batch[0] * size_t(batched))) return -1;
    } else if (s.xcb) {
        s.x.XcbFlush(s.xcb);
    } else {
        s.x.Flush(s.display);
    }
    return 0;
}

#else

struct Framebuffer::State {};
Framebuffer* Framebuffer::For(SDL_Window*) { return nullptr; }
Framebuffer::~Framebuffer() { delete state_; }
SDL_Surface* Framebuffer::Surface() { return nullptr; }
int Framebuffer::Send(const SDL_Rect*, int) { return -1; }

#endif

}  // namespace x11framebuffer
