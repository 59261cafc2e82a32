// The picture in shared-memory buffers of our own, attached to the SDL
// window's Wayland surface: only the changed rectangles converted and
// damaged, frames paced by the compositor's frame callbacks. SDL's Wayland
// driver has no window framebuffer, and its renderers recomposite the whole
// window on every frame, in software where there is no GPU.
// SDL 2.26 itself damages its window's surface whole on each of its own frame
// callbacks, about every other frame. A subsurface of ours would keep that
// off the picture, but measured under sway 1.7 it costs the compositor twice
// as much as the damage it saves, and leaves the other outputs unpainted.
#include <SDL_syswm.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>

#include "presenter.h"
#include "scaler.h"
#include "shown_picture.h"
#include "wayland_keys.h"
#include "wayland_link.h"
#include "wayland_scale.h"

namespace presenter {

namespace {

// Two buffers alternate while the compositor lets go of each in time; more
// are made only while it holds them.
constexpr int MaxBuffers = 4;
// A surface nobody sees gets no frame callbacks: no flip waits longer.
constexpr int FrameWaitMs = 100;

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    bool busy = false;   // attached and not yet released by the compositor
    DamageRegion stale;  // picture parts drawn into the others since this one was drawn
};

class WaylandPresenter final : public Presenter {
  public:
    WaylandPresenter(SDL_Window* window, waylandlink::Link* link, wl_surface* surface, bool paced, bool fault)
        : window_(window), link_(link), surface_(link->OnQueue(surface)), paced_(paced), fault_(fault) {
        // A viewport only where the compositor tells a fractional scale: it
        // is what maps the larger buffer back onto the surface.
        if (link_->Viewporter() && link_->FractionalScale()) {
            viewport_ = wp_viewporter_get_viewport(link_->Viewporter(), surface_);
            fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(link_->FractionalScale(), surface_);
            static const wp_fractional_scale_v1_listener Listener = {PreferredScale};
            wp_fractional_scale_v1_add_listener(fractional_, &Listener, this);
        }
        damageBuffer_ =
            wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
        keys_ = waylandkeys::WatchKeys(link_->Display(), window, surface);
    }

    ~WaylandPresenter() override {
        waylandkeys::StopKeys(keys_);
        DropBuffers();
        if (frame_) wl_callback_destroy(frame_);
        if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
        if (viewport_) wp_viewport_destroy(viewport_);
        waylandlink::Link::DropWrapper(surface_);
        delete link_;
    }

    bool Vsync() const override { return paced_; }

    bool SetPicture(int width, int height) override {
        width_ = width;
        height_ = height;
        placed_ = false;
        return true;
    }

    void SetPalette(const PaletteColour* palette) override {
        shown_.SetPalette(reinterpret_cast<const uint8_t*>(palette));
    }

    void Relayout(const DamagePicture& picture) override {
        placed_ = false;
        DamageRegion all;
        DamageSetAll(all, picture.width, picture.height);
        if (!Convert(picture, all)) Lost();
    }

    void WindowExposed() override { whole_ = true; }

  private:
    static void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
        static_cast<WaylandPresenter*>(data)->scale120_ = int(scale);
    }

    static void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

    static void FrameDone(void* data, wl_callback* callback, uint32_t) {
        auto* self = static_cast<WaylandPresenter*>(data);
        wl_callback_destroy(callback);
        if (self->frame_ == callback) self->frame_ = nullptr;
    }

    // The buffer size for the window as it is now; sharp where the
    // compositor tells its scale and a viewport maps the buffer back.
    waylandscale::BufferSize WantedSize() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        logical_ = {w, h};
        return waylandscale::DeviceSize(w, h, viewport_ ? scale120_ : 120);
    }

    bool LayoutCurrent() const {
        waylandscale::BufferSize want = WantedSize();
        return placed_ && want.width == size_.width && want.height == size_.height;
    }

    // Lays the picture out in buffers of the wanted size, all new and black.
    void Place() {
        DropBuffers();
        size_ = WantedSize();
        shown_.Relayout(width_, height_, size_.width, size_.height);
        scaled_ = viewport_ && (size_.width != logical_.width || size_.height != logical_.height);
        if (viewport_) {
            wp_viewport_set_destination(viewport_, scaled_ ? logical_.width : -1, scaled_ ? logical_.height : -1);
        }
        placed_ = true;
        whole_ = true;
    }

    void DropBuffers() {
        for (Buffer& b : buffers_) {
            if (b.buffer) wl_buffer_destroy(b.buffer);
            if (b.pixels) munmap(b.pixels, b.bytes);
            b = Buffer{};
        }
        current_ = nullptr;
        DamageClear(frameDamage_);
        DamageClear(framePicture_);
        for (DamageRegion& r : sentDamage_) DamageClear(r);
    }

    // Scales picture rectangles into the buffer; the buffer rectangles written.
    int Scale(const DamagePicture& picture, Buffer& b, const DamageRegion& damage,
              scaler::Rect written[DamageRegion::Capacity]) const {
        return shown_.Scale(picture, damage, {b.pixels, ptrdiff_t(size_.width) * 4}, written);
    }

    // The buffer this frame draws into, brought up to date first: free, or
    // new, or the first the compositor lets go of.
    Buffer* Current(const DamagePicture& picture) {
        if (current_) return current_;
        link_->DispatchPending();
        Buffer* free = nullptr;
        // Of the free buffers, the one with the least to bring up to date.
        auto pick = [&] {
            int64_t least = 0;
            for (Buffer& b : buffers_) {
                if (!b.buffer || b.busy) continue;
                int64_t stale = DamageArea(b.stale);
                if (!free || stale < least) free = &b, least = stale;
            }
            return free != nullptr;
        };
        if (!pick()) {
            for (Buffer& b : buffers_)
                if (!b.buffer) {
                    b.buffer = link_->NewBuffer(size_.width, size_.height, &b.pixels, &b.bytes);
                    if (!b.buffer) return nullptr;
                    static const wl_buffer_listener Listener = {Released};
                    wl_buffer_add_listener(b.buffer, &Listener, &b);
                    DamageSetAll(b.stale, width_, height_);
                    free = &b;
                    break;
                }
            if (!free && !link_->WaitFor(FrameWaitMs, pick)) return nullptr;
        }
        scaler::Rect written[DamageRegion::Capacity];
        Scale(picture, *free, free->stale, written);
        DamageClear(free->stale);
        return current_ = free;
    }

    bool Convert(const DamagePicture& picture, const DamageRegion& damage) override {
        if (picture.width != width_ || picture.height != height_) return true;
        if (!LayoutCurrent()) {
            // New buffers hold nothing of earlier frames: only the whole picture will do.
            Place();
            if (DamageArea(damage) < int64_t(width_) * height_) return false;
        }
        if (shown_.Place().w <= 0 || shown_.Place().h <= 0) return true;
        Buffer* b = Current(picture);
        if (!b) return false;
        scaler::Rect written[DamageRegion::Capacity];
        int n = Scale(picture, *b, damage, written);
        for (int i = 0; i < n; ++i) {
            const scaler::Rect& w = written[i];
            DamageAdd(frameDamage_, {w.x, w.y, w.x + w.w, w.y + w.h}, size_.width, size_.height);
        }
        if (n > 0) DamageAddRegion(framePicture_, damage, width_, height_);
        return true;
    }

    bool Send() override {
        // A surface without its role yet must not get a buffer: SDL gives it
        // one when the window is shown.
        if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) return false;
        // The compositor shows one frame per refresh: wait for the last one
        // to be taken before sending the next.
        if (frame_ && paced_ && !link_->WaitFor(FrameWaitMs, [this] { return frame_ == nullptr; })) {
            wl_callback_destroy(frame_);
            frame_ = nullptr;
        }
        if (!current_) return !whole_;
        if (whole_) {
            wl_surface_damage_buffer(surface_, 0, 0, size_.width, size_.height);
        } else if (damageBuffer_) {
            // A compositor that takes buffer damage through a fractional
            // viewport may round it inward and keep an edge row of its old
            // copy: a margin of two pixels costs nothing and leaves none.
            constexpr int Margin = 2;
            // KWin 5.27 behind a fractional viewport now and then keeps its
            // old copy of a part a commit damaged, for good where nothing
            // changes there again; the buffers held the right pixels. The
            // last commits' parts damaged again cost little and mend it.
            DamageRegion damage = frameDamage_;
            if (scaled_)
                for (const DamageRegion& earlier : sentDamage_)
                    DamageAddRegion(damage, earlier, size_.width, size_.height);
            for (int i = int(std::size(sentDamage_)) - 1; i > 0; --i) sentDamage_[i] = sentDamage_[i - 1];
            sentDamage_[0] = frameDamage_;
            for (int i = 0; i < damage.count; ++i) {
                const DamageRect& r = damage.rects[i];
                int left = std::max(0, r.left - Margin), top = std::max(0, r.top - Margin);
                int right = std::min(size_.width, r.right + Margin), bottom = std::min(size_.height, r.bottom + Margin);
                wl_surface_damage_buffer(surface_, left, top, right - left, bottom - top);
            }
        } else {
            wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
        }
        wl_surface_attach(surface_, current_->buffer, 0, 0);
        if (paced_) {
            frame_ = wl_surface_frame(surface_);
            static const wl_callback_listener Listener = {FrameDone};
            wl_callback_add_listener(frame_, &Listener, this);
        }
        if (fault_ && std::chrono::steady_clock::now() >= faultAt_) {
            // Right after a request answered on this queue: the error comes
            // with an event waiting there.
            std::fputs("velkaro: VELKARO_FAULT=WaylandRequest: a buffer scale of 0\n", stderr);
            std::fflush(stderr);
            wl_display* display = link_->OnQueue(link_->Display());
            wl_display_sync(display);
            waylandlink::Link::DropWrapper(display);
            wl_surface_set_buffer_scale(surface_, 0);
            fault_ = false;
        }
        wl_surface_commit(surface_);
        bool sent = wl_display_flush(link_->Display()) >= 0 || errno == EAGAIN;
        current_->busy = true;
        for (Buffer& b : buffers_)
            if (b.buffer && &b != current_) DamageAddRegion(b.stale, framePicture_, width_, height_);
        DamageClear(frameDamage_);
        DamageClear(framePicture_);
        current_ = nullptr;
        whole_ = false;
        return sent;
    }

    SDL_Window* window_;
    waylandlink::Link* link_;
    wl_surface* surface_;  // SDL's, seen through our queue
    bool paced_;           // a flip waits for the compositor's frame callback
    // A request the compositor refuses, two seconds in, for the tests of a
    // connection that fails under the program (VELKARO_FAULT=WaylandRequest).
    bool fault_;
    std::chrono::steady_clock::time_point faultAt_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    waylandkeys::KeyWatch* keys_ = nullptr;  // keys of keyboards that come and go
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    bool damageBuffer_ = false;
    int scale120_ = 120;
    int width_ = 0, height_ = 0;
    bool placed_ = false;
    mutable waylandscale::BufferSize logical_{0, 0};
    waylandscale::BufferSize size_{0, 0};
    shownpicture::ShownPicture shown_{scaler::Xrgb8888};  // in the buffers, at their size
    Buffer buffers_[MaxBuffers];
    Buffer* current_ = nullptr;   // drawn into for the next Send
    DamageRegion frameDamage_;    // buffer parts drawn since the last Send
    DamageRegion framePicture_;   // and the picture parts they show
    DamageRegion sentDamage_[2];  // buffer parts drawn for the last commits, newest first
    bool scaled_ = false;         // a viewport maps a larger buffer onto the surface
    wl_callback* frame_ = nullptr;
    bool whole_ = true;  // damage the whole buffer, bars included
};

// A black window: a black buffer of its size. (One black pixel stretched by
// a viewport would do, but sway 1.7 then leaves old frames of the other
// outputs' windows on screen.)
struct Black {
    SDL_Window* window = nullptr;
    waylandlink::Link* link = nullptr;
    wl_surface* surface = nullptr;  // SDL's, seen through the link's queue
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;  // of the buffer

    void DropBuffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (pixels) munmap(pixels, bytes);
        buffer = nullptr;
        pixels = nullptr;
    }

    ~Black() {
        DropBuffer();
        waylandlink::Link::DropWrapper(surface);
        delete link;
    }
};

std::vector<Black*> Blacks;

}  // namespace

bool PaintBlack(SDL_Window* window) {
    Black* black = nullptr;
    for (Black* b : Blacks)
        if (b->window == window) black = b;
    if (!black) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
        waylandlink::Link* link = waylandlink::Link::Open(info.info.wl.display);
        if (!link) return false;
        black = new Black;
        black->window = window;
        black->link = link;
        black->surface = link->OnQueue(info.info.wl.surface);
        Blacks.push_back(black);
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0 || !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) return true;
    if (!black->buffer || black->width != w || black->height != h) {
        black->DropBuffer();
        black->buffer = black->link->NewBuffer(w, h, &black->pixels, &black->bytes);
        if (!black->buffer) return false;
        black->width = w;
        black->height = h;
    }
    wl_surface_attach(black->surface, black->buffer, 0, 0);
    wl_surface_damage(black->surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(black->surface);
    wl_display_flush(black->link->Display());
    return true;
}

void ForgetBlack(SDL_Window* window) {
    for (size_t i = 0; i < Blacks.size(); ++i)
        if (Blacks[i]->window == window) {
            delete Blacks[i];
            Blacks.erase(Blacks.begin() + long(i));
            return;
        }
}

bool WaylandPresenterBuilt() { return true; }

Presenter* NewWaylandPresenter(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    waylandlink::Link* link = waylandlink::Link::Open(info.info.wl.display);
    if (!link) return nullptr;
    // With pacing off (benchmarks) the compositor still holds the pace at which
    // it lets go of buffers.
    const char* fault = SDL_getenv("VELKARO_FAULT");
    return new WaylandPresenter(window, link, info.info.wl.surface, !PacingOff(),
                                fault && SDL_strcmp(fault, "WaylandRequest") == 0);
}

}  // namespace presenter
