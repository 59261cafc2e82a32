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
    int locks = 0;                         // how many lock calls fail from now on
    int sends = 0;                         // how many sends to the window fail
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

const presenter::SdlCalls FakeSdl = {
    [](SDL_Renderer* r, Uint32 format, int access, int w, int h) {
        SDL_Texture* t = SDL_CreateTexture(r, format, access, w, h);
        // A new texture is never lost, even where it reuses a lost one's address.
        F.lost.erase(std::remove(F.lost.begin(), F.lost.end(), t), F.lost.end());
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

// A picture as the layer holds it, which the presenters read and never copy.
struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;  // width * height
    DamagePicture View() const { return {pixels.data(), width, width, height}; }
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
            presenter_.reset(presenter::NewTexturePresenter(renderer, false, FakeSdl));
        } else {
            presenter_.reset(presenter::NewSurfacePresenter(F.window, FakeSdl));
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
        presenter_->Update(picture_.View(), damage);
        presenter_->Show(picture_.View());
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

    // A new mode of w x h whose pixels run through red, green and blue by
    // position and `seed`, presented whole once.
    Picture NewMode(int w, int h, int seed) {
        Picture picture{w, h, std::vector<uint8_t>(size_t(w) * h)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) picture.pixels[size_t(y) * w + x] = uint8_t(1 + (x * 7 + y * 3 + seed) % 3);
        EXPECT_TRUE(presenter_->SetPicture(w, h));
        presenter_->SetPalette(palette_);
        return picture;
    }

    void Present(const Picture& picture, DamageRect r) {
        DamageRegion damage;
        DamageAdd(damage, r, picture.width, picture.height);
        presenter_->Update(picture.View(), damage);
        presenter_->Show(picture.View());
    }

    // Empty when the window shows the picture, scaled `scale` times from
    // (left, top), and black around it.
    std::string PictureMismatch(const Picture& picture, int left, int top, int scale) const {
        const uint32_t colours[4] = {0, Red, Green, Blue};
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                int px = (x - left) / scale, py = (y - top) / scale;
                bool in = x >= left && y >= top && px < picture.width && py < picture.height;
                uint32_t want = in ? colours[picture.pixels[size_t(py) * picture.width + px]] : 0, got = Shown(x, y);
                if (got != want) {
                    char text[80];
                    std::snprintf(text, sizeof text, "(%d, %d) shows %06x, not %06x", x, y, got, want);
                    return text;
                }
            }
        return "";
    }

    PaletteColour palette_[256];
    Picture picture_{Width, Height, std::vector<uint8_t>(size_t(Width) * Height, 0)};
    std::unique_ptr<presenter::Presenter> presenter_;
    Kind kind_ = Kind::Texture;
};

// Every way an update can be lost on its way, for each presenter.
const struct {
    Kind kind;
    Fault fault;
    const char* what;
} FaultCases[] = {
    {Kind::Texture, Fault::LockOnce, "texture: a lock fails"},
    {Kind::Texture, Fault::LocksAllFrame, "texture: every lock of a frame fails"},
    {Kind::Texture, Fault::TargetsReset, "texture: the renderer's targets are reset"},
    {Kind::Texture, Fault::DeviceReset, "texture: the renderer's device is reset"},
    {Kind::Surface, Fault::LockOnce, "surface: a lock fails"},
    {Kind::Surface, Fault::LocksAllFrame, "surface: every lock of a frame fails"},
    {Kind::Surface, Fault::SendOnce, "surface: a send to the window fails"},
};

const DamageRect All{0, 0, Width, Height};
const DamageRect Small{40, 8, 48, 16};

TEST_F(SdlPresenter, WhatWasLostIsSentWholeByTheNextFrame) {
    for (const auto& c : FaultCases) {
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
    presenter_->Update(picture_.View(), all);
    EXPECT_FALSE(presenter_->Show(picture_.View()));
    EXPECT_TRUE(presenter_->Show(picture_.View()));
    EXPECT_EQ(Mismatch(Green, All, Green), "");
}

// After every switch, between modes of the same width too, the window
// shows the new picture: its size, its place between the bars, its pixels.
TEST_F(SdlPresenter, EveryModeSwitchShowsTheNewPictureInItsPlace) {
    const struct {
        int width, height;  // the mode, in a 64x32 window
        int left, top, scale;
    } modes[] = {
        {64, 32, 0, 0, 1},  {64, 16, 0, 8, 1}, {64, 24, 0, 4, 1}, {64, 32, 0, 0, 1}, {32, 16, 0, 0, 2},
        {32, 32, 16, 0, 1}, {32, 16, 0, 0, 2}, {64, 16, 0, 8, 1}, {64, 32, 0, 0, 1},
    };
    for (Kind kind : {Kind::Texture, Kind::Surface}) {
        Start(kind);
        int seed = 0;
        for (const auto& m : modes) {
            SCOPED_TRACE(testing::Message() << (kind == Kind::Texture ? "texture" : "surface") << ", switch to "
                                            << m.width << "x" << m.height);
            Picture picture = NewMode(m.width, m.height, ++seed);
            Present(picture, {0, 0, m.width, m.height});
            EXPECT_EQ(PictureMismatch(picture, m.left, m.top, m.scale), "");
        }
    }
}

// A failure on the first show of a new mode loses what only that show
// carries, the bars among it: the next frame, whatever its damage, brings
// every pixel.
TEST_F(SdlPresenter, AFailureAfterAModeSwitchIsMadeGoodBarsIncluded) {
    for (const auto& c : FaultCases) {
        SCOPED_TRACE(c.what);
        Start(c.kind);
        Frame(1, All);
        Picture picture = NewMode(32, 32, 0);  // between bars 16 wide
        switch (c.fault) {
        case Fault::LockOnce: F.locks = 1; break;
        case Fault::LocksAllFrame: F.locks = 2; break;
        case Fault::SendOnce: F.sends = 1; break;
        case Fault::TargetsReset: presenter_->RendererReset(false); break;
        case Fault::DeviceReset:
            F.lost = F.made;
            presenter_->RendererReset(true);
            break;
        }
        Present(picture, {0, 0, 32, 32});
        for (int y = 4; y < 8; ++y)
            for (int x = 4; x < 8; ++x) picture.pixels[size_t(y) * 32 + x] = 3;
        Present(picture, {4, 4, 8, 8});
        EXPECT_EQ(PictureMismatch(picture, 16, 0, 1), "");
    }
}

}  // namespace
