#include "presenter_kind.h"

#include <cctype>
#include <cstring>

namespace presenterkind {

namespace {

bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

bool ContainsText(const char* text, const char* word) {
    size_t n = std::strlen(word);
    for (; *text; ++text) {
        size_t i = 0;
        while (i < n && text[i] &&
               std::tolower(static_cast<unsigned char>(text[i])) == std::tolower(static_cast<unsigned char>(word[i])))
            ++i;
        if (i == n) return true;
    }
    return false;
}

}  // namespace

PresenterKind PresenterFromName(const char* value, bool* known) {
    *known = true;
    if (!value || !*value || SameText(value, "auto")) return PresenterKind::Automatic;
    if (SameText(value, "texture")) return PresenterKind::Texture;
    if (SameText(value, "surface")) return PresenterKind::Surface;
    if (SameText(value, "wayland")) return PresenterKind::Wayland;
    *known = false;
    return PresenterKind::Automatic;
}

const char* PresenterName(PresenterKind kind) {
    switch (kind) {
    case PresenterKind::Texture: return "texture";
    case PresenterKind::Surface: return "surface";
    case PresenterKind::Wayland: return "wayland";
    case PresenterKind::Automatic: break;
    }
    return "auto";
}

bool SoftwareRasteriser(const char* glRenderer) {
    if (!glRenderer) return false;
    static const char* const Names[] = {"llvmpipe", "softpipe",    "swrast",     "software rasterizer",
                                        "lavapipe", "swiftshader", "gdi generic"};
    for (const char* name : Names)
        if (ContainsText(glRenderer, name)) return true;
    return false;
}

bool RendererOnCpu(const RendererFacts& renderer) {
    return !renderer.accelerated || SameText(renderer.name, "software") || SoftwareRasteriser(renderer.glRenderer);
}

namespace {

// The texture presenter; with acceptCpu false only where a GPU draws.
bool MakeTexture(PresenterSteps& steps, bool acceptCpu) {
    RendererFacts renderer = steps.MakeRenderer(true);
    if (!renderer.made && acceptCpu) renderer = steps.MakeRenderer(false);
    if (!renderer.made) return false;
    if (!acceptCpu && RendererOnCpu(renderer)) {
        steps.DropRenderer();
        return false;
    }
    return steps.KeepRenderer();
}

}  // namespace

bool ChoosePresenter(PresenterKind asked, PresenterSteps& steps) {
    switch (asked) {
    case PresenterKind::Texture: return MakeTexture(steps, true) || steps.MakeSurface();
    case PresenterKind::Surface: return steps.MakeSurface() || MakeTexture(steps, true);
    case PresenterKind::Wayland:
        if (steps.MakeWayland()) return true;
        break;
    case PresenterKind::Automatic:
        if (steps.OnWayland() && steps.MakeWayland()) return true;
        break;
    }
    if (steps.DirectRendering() && MakeTexture(steps, false)) return true;
    return steps.MakeSurface() || MakeTexture(steps, true);
}

}  // namespace presenterkind
