// The presenters under SDL's dummy video driver, with the SDL calls that can
// lose an update failing on purpose: whatever was lost, the window shows the
// whole picture again by the frame after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/presenter.h"

namespace {

constexpr int Width = 64, Height = 32;
constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF;

// What the fake SDL calls do; reset for every case.
struct Faults {
    int locks = 0;   // how many lock calls fail from now on
    int sends = 0;   // how many sends to the window fail
    std::vector<SDL_Texture*> made, lost;  // textures made, and those a device reset took
    SDL_Window* window = nullptr;
    std::vector<uint32_t> screen;  // what the window shows, for the surface presenter
} F;

bool IsLost(SDL_Texture* t) { return std::find(F.lost.begin(), F.lost.end(), t) != F.lost.end(); }

bool Take(int& count) {
    if (count <= 0) return false;
    --count;
    return true;
}

// The window's framebuffer reaching the screen, rectangle by rectangle.
void CopyToScreen(const SDL_Rect& r) {
    SDL_Surface* s = SDL_GetWindowSurface(F.window);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            F.screen[size_t(y) * Width + x] =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}

const sdlpresent::SdlCalls FakeSdl = {
    [](SDL_Renderer* r, Uint32 format, int access, int w, int h) {
        SDL_Texture* t = SDL_CreateTexture(r, format, access, w, h);
        F.made.push_back(t);
        return t;
    },
    [](SDL_Texture* t, const SDL_Rect* rect, void** pixels, int* pitch) {
        return Take(F.locks) || IsLost(t) ? -1 : SDL_LockTexture(t, rect, pixels, pitch);
    },
    [](SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* from, const SDL_Rect* to) {
        return Take(F.sends) || IsLost(t) ? -1 : SDL_RenderCopy(r, t, from, to);
    },
    [](SDL_Surface* s) { return Take(F.locks) ? -1 : SDL_LockSurface(s); },
    [](SDL_Window* w) {
        if (Take(F.sends)) return -1;
        CopyToScreen({0, 0, Width, Height});
        return SDL_UpdateWindowSurface(w);
    },
    [](SDL_Window* w, const SDL_Rect* rects, int count) {
        if (Take(F.sends)) return -1;
        for (int i = 0; i < count; ++i) CopyToScreen(rects[i]);
        return SDL_UpdateWindowSurfaceRects(w, rects, count);
    },
};

enum class Kind { Texture, Surface };
enum class Fault { LockOnce, LocksAllFrame, SendOnce, TargetsReset, DeviceReset };

class SdlPresenter : public ::testing::Test {
protected:
    void SetUp() override {
        // Whatever the environment asks for: these tests need no display.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        for (int i = 0; i < 256; ++i) palette_[i] = {0, 0, 0, 0};
        palette_[1] = {255, 0, 0, 0};
        palette_[2] = {0, 255, 0, 0};
        palette_[3] = {0, 0, 255, 0};
    }
    void TearDown() override {
        Stop();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Stop() {
        presenter_.reset();
        if (F.window) SDL_DestroyWindow(F.window);
        F = Faults{};
    }

    // A new window and presenter, with the picture all black.
    void Start(Kind kind) {
        Stop();
        std::fill(picture_.pixels.begin(), picture_.pixels.end(), uint8_t(0));
        F.screen.assign(size_t(Width) * Height, 0x123456);
        F.window = SDL_CreateWindow("test", 0, 0, Width, Height, SDL_WINDOW_HIDDEN);
        ASSERT_NE(F.window, nullptr) << SDL_GetError();
        if (kind == Kind::Texture) {
            SDL_Renderer* renderer = SDL_CreateRenderer(F.window, -1, SDL_RENDERER_SOFTWARE);
            ASSERT_NE(renderer, nullptr) << SDL_GetError();
            presenter_.reset(sdlpresent::NewTexturePresenter(renderer, false, FakeSdl));
        } else {
            presenter_.reset(sdlpresent::NewSurfacePresenter(F.window, FakeSdl));
        }
        ASSERT_NE(presenter_, nullptr);
        kind_ = kind;
        ASSERT_TRUE(presenter_->SetPicture(Width, Height));
        presenter_->SetPalette(palette_);
    }

    // One flip: the picture becomes `index` inside `r`, and only r is damage.
    void Frame(uint8_t index, DamageRect r) {
        for (int y = r.top; y < r.bottom; ++y)
            std::fill_n(picture_.pixels.begin() + size_t(y) * Width + r.left, r.right - r.left, index);
        DamageRegion damage;
        DamageAdd(damage, r, Width, Height);
        presenter_->Update(picture_, damage);
        presenter_->Show(picture_);
    }

    // What the window shows at (x, y), as 0xRRGGBB.
    uint32_t Shown(int x, int y) const {
        if (kind_ == Kind::Surface) return F.screen[size_t(y) * Width + x] & 0xFFFFFF;
        SDL_Surface* s = SDL_GetWindowSurface(F.window);
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }

    // Empty when the window shows `outside` everywhere but `inside` in r.
    std::string Mismatch(uint32_t outside, DamageRect r, uint32_t inside) const {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                uint32_t want = in ? inside : outside, got = Shown(x, y);
                if (got != want) {
                    char text[80];
                    std::snprintf(text, sizeof text, "(%d, %d) shows %06x, not %06x", x, y, got, want);
                    return text;
                }
            }
        return "";
    }

    PALETTEENTRY palette_[256];
    sdlpresent::Picture picture_{Width, Height, std::vector<uint8_t>(size_t(Width) * Height, 0)};
    std::unique_ptr<sdlpresent::Presenter> presenter_;
    Kind kind_ = Kind::Texture;
};

const DamageRect All{0, 0, Width, Height};
const DamageRect Small{40, 8, 48, 16};

TEST_F(SdlPresenter, WhatWasLostIsSentWholeByTheNextFrame) {
    const struct {
        Kind kind;
        Fault fault;
        const char* what;
    } cases[] = {
        {Kind::Texture, Fault::LockOnce, "texture: a lock fails"},
        {Kind::Texture, Fault::LocksAllFrame, "texture: every lock of a frame fails"},
        {Kind::Texture, Fault::TargetsReset, "texture: the renderer's targets are reset"},
        {Kind::Texture, Fault::DeviceReset, "texture: the renderer's device is reset"},
        {Kind::Surface, Fault::LockOnce, "surface: a lock fails"},
        {Kind::Surface, Fault::LocksAllFrame, "surface: every lock of a frame fails"},
        {Kind::Surface, Fault::SendOnce, "surface: a send to the window fails"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.kind);
        Frame(1, All);
        ASSERT_EQ(Mismatch(Red, All, Red), "");
        switch (c.fault) {
        case Fault::LockOnce: F.locks = 1; break;
        case Fault::LocksAllFrame: F.locks = 2; break;  // the update's and the show's
        case Fault::SendOnce: F.sends = 1; break;
        default: break;
        }
        Frame(2, All);
        if (c.fault == Fault::TargetsReset) {
            // What a reset may leave in a texture: anything.
            for (SDL_Texture* t : F.made) {
                void* pixels;
                int pitch;
                ASSERT_EQ(SDL_LockTexture(t, nullptr, &pixels, &pitch), 0);
                std::memset(pixels, 0x5A, size_t(pitch) * Height);
                SDL_UnlockTexture(t);
            }
            presenter_->RendererReset(false);
        } else if (c.fault == Fault::DeviceReset) {
            F.lost = F.made;
            presenter_->RendererReset(true);
        }
        Frame(3, Small);
        EXPECT_EQ(Mismatch(Green, Small, Blue), "");
    }
}

TEST_F(SdlPresenter, AFailedShowIsTriedAgainWithoutANewFrame) {
    // The back end shows again when told a show failed, before any new
    // picture: the lost part must come from the picture already there.
    Start(Kind::Surface);
    Frame(1, All);
    F.sends = 1;
    std::fill(picture_.pixels.begin(), picture_.pixels.end(), uint8_t(2));
    DamageRegion all;
    DamageSetAll(all, Width, Height);
    presenter_->Update(picture_, all);
    EXPECT_FALSE(presenter_->Show(picture_));
    EXPECT_TRUE(presenter_->Show(picture_));
    EXPECT_EQ(Mismatch(Green, All, Green), "");
}

}  // namespace
