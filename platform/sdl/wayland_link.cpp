/*
 * Gives the presenter a private event queue on SDL's Wayland connection. A display wrapper routes
 * the registry, and every global bound from it, to that queue, so their events never reach SDL's
 * pump. Open needs wl_shm and takes the viewporter and fractional-scale managers when the
 * compositor offers them. DispatchPending and Wait then run only this queue, and NewBuffer makes
 * shared-memory buffers from wl_shm.
 */
#include "wayland_link.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace waylandlink {

// The round trip on the private queue runs Global for every global the compositor advertises
// before shm_ is checked.
Link* Link::Open(wl_display* display) {
    Link* link = new Link;
    link->display_ = display;
    link->queue_ = wl_display_create_queue(display);
    // The registry is created through the wrapper, so its events are on the private queue from the
    // start rather than moved there after the fact.
    link->wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (link->queue_ && link->wrapper_) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(link->wrapper_), link->queue_);
        link->registry_ = wl_display_get_registry(link->wrapper_);
        static const wl_registry_listener Listener = {Global, GlobalRemove};
        wl_registry_add_listener(link->registry_, &Listener, link);
        wl_display_roundtrip_queue(display, link->queue_);
    }
    // wl_shm is the only required global; viewporter_ and fractional_ may stay null.
    if (!link->shm_) {
        delete link;
        return nullptr;
    }
    return link;
}

// Bound globals are destroyed first, then the registry and the wrapper, and the queue last.
Link::~Link() {
    if (fractional_) wp_fractional_scale_manager_v1_destroy(fractional_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (shm_) wl_shm_destroy(shm_);
    if (registry_) wl_registry_destroy(registry_);
    if (wrapper_) wl_proxy_wrapper_destroy(wrapper_);
    if (queue_) {
        // The flush sends the destroy requests above before the queue they were made on goes away.
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }
}

// The advertised version is ignored, and each global is bound at version 1.
void Link::Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* link = static_cast<Link*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        link->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, wp_viewporter_interface.name) == 0)
        link->viewporter_ = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0)
        link->fractional_ = static_cast<wp_fractional_scale_manager_v1*>(
            wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
}

// Once the connection has failed nothing is dispatched any more and what
// waits in the queue stays there: looping until it empties would never end.
// The pump then ends the program (sessionend::EndRequested).
bool Link::PrepareRead() {
    // libwayland refuses to prepare a read while the queue holds events, so those are dispatched
    // first; a negative result means the connection has failed.
    while (wl_display_prepare_read_queue(display_, queue_) != 0)
        if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
    return true;
}

void Link::DispatchPending() {
    // Reads what is on the socket for every queue (SDL's included: its own
    // pump dispatches those), then runs this queue's handlers.
    if (!PrepareRead()) return;
    wl_display_flush(display_);
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    // A zero timeout never blocks; when nothing is readable, the prepared read is cancelled so
    // other readers are not held up.
    if (poll(&fd, 1, 0) > 0)
        wl_display_read_events(display_);
    else
        wl_display_cancel_read(display_);
    // Runs even when nothing was read, since other readers may have filled this queue.
    wl_display_dispatch_queue_pending(display_, queue_);
}

// Returns true once `done` holds, and false on timeout or when the connection fails.
bool Link::Wait(int timeoutMs, bool (*done)(void*), void* data) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Handlers already queued may settle `done` before any read.
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
    while (!done(data)) {
        if (!PrepareRead()) return false;
        // The dispatch inside PrepareRead may have run the handler that finishes, so `done` is
        // checked again, and the prepared read is cancelled before returning.
        if (done(data)) {
            wl_display_cancel_read(display_);
            return true;
        }
        wl_display_flush(display_);
        // The time left is worked out again on each pass: with a 100 ms timeout and 60 ms spent,
        // poll waits 40.
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        // When no time is left, poll is skipped and `ready` stays 0, which ends the wait as a
        // timeout.
        int ready = left > 0 ? poll(&fd, 1, left) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display_);
            return false;
        }
        if (wl_display_read_events(display_) != 0) return false;
        if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
    }
    return true;
}

wl_buffer* Link::NewBuffer(int width, int height, uint32_t** pixels, size_t* bytes) {
    // Four bytes per XRGB pixel: 640x480 gives a stride of 2560 and a size of 1228800 bytes.
    const int stride = width * 4;
    const size_t size = size_t(stride) * height;
    int fd = memfd_create("velkaro-picture", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        return nullptr;
    }
    // Fresh pages are zero: black in XRGB.
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // The pool covers exactly one buffer at offset 0, with its size narrowed to int32_t as the
    // protocol takes it.
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int32_t(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the shared memory alive, so the pool and the descriptor can go now; the
    // mapping stays valid after close.
    wl_shm_pool_destroy(pool);
    close(fd);
    if (!buffer) {
        munmap(data, size);
        return nullptr;
    }
    *pixels = static_cast<uint32_t*>(data);
    *bytes = size;
    // The caller owns the mapping of `bytes` bytes at `pixels` and the buffer.
    return buffer;
}

}  // namespace waylandlink
