// The picture in a streaming texture, drawn scaled by an SDL renderer: for
// displays with a GPU, where vsync paces the flips.
#include "presenter.h"
#include "shown_picture.h"

namespace presenter {

namespace {

class TexturePresenter final : public Presenter {
  public:
    TexturePresenter(SDL_Renderer* renderer, bool vsync, const SdlCalls& sdl)
        : sdl_(sdl), renderer_(renderer), vsync_(vsync) {}
    ~TexturePresenter() override {
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    bool Vsync() const override { return vsync_; }

    bool SetPicture(int width, int height) override {
        if (texture_ && (width != width_ || height != height_)) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
        width_ = width;
        height_ = height;
        if (!texture_ && !MakeTexture()) {
            width_ = height_ = 0;
            return false;
        }
        Place();
        // A new mode starts black, as the monitor shows it after switching.
        void* pixels;
        int pitch;
        if (sdl_.LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
            Lost();
            return true;
        }
        for (int y = 0; y < height; ++y)
            SDL_memset4(static_cast<uint8_t*>(pixels) + size_t(y) * pitch, 0xFF000000u, size_t(width));
        SDL_UnlockTexture(texture_);
        return true;
    }

    void SetPalette(const PaletteColour* palette) override {
        shown_.SetPalette(reinterpret_cast<const uint8_t*>(palette));
    }

    void Relayout(const DamagePicture&) override { Place(); }
    void WindowExposed() override {}

    void RendererReset(bool device) override {
        // Every texture of a reset device is gone; a new one comes with the
        // next conversion.
        if (device && texture_) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
        Presenter::RendererReset(device);
    }

  private:
    bool MakeTexture() {
        texture_ =
            sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
        return texture_ != nullptr;
    }

    void Place() {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        place_ = scaler::PictureRect(width_, height_, ow, oh);
        shown_.RelayoutOneToOne(width_, height_);
    }

    // Each rectangle is locked alone, so only it is uploaded.
    bool Convert(const DamagePicture& picture, const DamageRegion& damage) override {
        if (picture.width != width_ || picture.height != height_ || width_ <= 0) return true;
        if (!texture_ && !MakeTexture()) return false;
        for (int i = 0; i < damage.count; ++i) {
            const DamageRect& r = damage.rects[i];
            SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
            void* out;
            int outPitch;
            if (sdl_.LockTexture(texture_, &area, &out, &outPitch) != 0) return false;
            shown_.Scale(picture, r, {out, outPitch, r.left, r.top});
            SDL_UnlockTexture(texture_);
        }
        return true;
    }

    bool Send() override {
        // A renderer's back buffer is undefined after presenting: the bars
        // are cleared with every frame.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        bool sent = SDL_RenderClear(renderer_) == 0;
        if (texture_) {
            SDL_Rect dst{place_.x, place_.y, place_.w, place_.h};
            sent = sdl_.RenderCopy(renderer_, texture_, nullptr, &dst) == 0 && sent;
        } else if (width_ > 0) {
            sent = false;  // the texture is still to be made again
        }
        SDL_RenderPresent(renderer_);
        return sent;
    }

    const SdlCalls& sdl_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    bool vsync_;
    int width_ = 0, height_ = 0;
    scaler::Rect place_{0, 0, 0, 0};                      // the texture's place in the renderer's output
    shownpicture::ShownPicture shown_{scaler::Xrgb8888};  // in the texture, pixel for pixel
};

}  // namespace

Presenter* NewTexturePresenter(SDL_Renderer* renderer, bool vsync, const SdlCalls& sdl) {
    return new TexturePresenter(renderer, vsync, sdl);
}

}  // namespace presenter
