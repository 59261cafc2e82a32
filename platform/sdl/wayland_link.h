// The presenter's own connection to the compositor of an SDL window on
// Wayland: an event queue of its own on SDL's display, so that waiting for a
// frame or a buffer dispatches nothing of SDL's, and the globals it needs.
#pragma once
#include <wayland-client.h>

#include <cstdint>
#include <vector>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace waylandlink {

class Link {
  public:
    // Null unless the compositor offers shared memory.
    static Link* Open(wl_display* display);
    ~Link();

    wl_display* Display() const { return display_; }
    wl_shm* Shm() const { return shm_; }
    wp_viewporter* Viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* FractionalScale() const { return fractional_; }
    // An SDL-owned object seen through this queue: objects made from it
    // (frame callbacks) report here.
    template <typename T>
    T* OnQueue(T* proxy) {
        auto* wrapper = static_cast<T*>(wl_proxy_create_wrapper(proxy));
        if (wrapper) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
        return wrapper;
    }
    static void DropWrapper(void* wrapper) {
        if (wrapper) wl_proxy_wrapper_destroy(wrapper);
    }
    // Runs this queue's handlers until done() or the timeout; false on
    // timeout or a broken connection.
    template <typename Done>
    bool WaitFor(int timeoutMs, Done done) {
        return Wait(
            timeoutMs, [](void* d) { return (*static_cast<Done*>(d))(); }, &done);
    }
    // Handlers for whatever has arrived, without blocking.
    void DispatchPending();
    // A buffer of width x height XRGB pixels, black, mapped at *pixels.
    wl_buffer* NewBuffer(int width, int height, uint32_t** pixels, size_t* bytes);

  private:
    Link() = default;
    // Ready to read this queue's events, its pending ones dispatched; false
    // once the connection has failed.
    bool PrepareRead();
    bool Wait(int timeoutMs, bool (*done)(void*), void* data);
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}

    wl_display* display_ = nullptr;
    wl_display* wrapper_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractional_ = nullptr;
};

}  // namespace waylandlink
