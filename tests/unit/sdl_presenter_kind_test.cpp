// What chooses the SDL presenter: the variable that forces one, the
// OpenGL renderer names that mean the CPU would draw every frame, and the
// order in which presenters are tried.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/presenter_kind.h"

using presenterkind::PresenterKind;

TEST(SdlPresenterKind, TheVariableForcesOneOrLeavesTheChoice) {
    const struct {
        const char* value;
        PresenterKind kind;
        bool known;
    } cases[] = {
        {nullptr, PresenterKind::Automatic, true},     {"", PresenterKind::Automatic, true},
        {"auto", PresenterKind::Automatic, true},      {"texture", PresenterKind::Texture, true},
        {"Surface", PresenterKind::Surface, true},     {"SURFACE", PresenterKind::Surface, true},
        {"wayland", PresenterKind::Wayland, true},     {"Wayland", PresenterKind::Wayland, true},
        {"surfaces", PresenterKind::Automatic, false}, {"gpu", PresenterKind::Automatic, false},
    };
    for (const auto& c : cases) {
        bool known = !c.known;
        EXPECT_EQ(presenterkind::PresenterFromName(c.value, &known), c.kind) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(known, c.known) << (c.value ? c.value : "(unset)");
    }
}

TEST(SdlPresenterKind, SoftwareRasterisersAreToldFromGpus) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        // GPU drivers built with LLVM name it too, without being software.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presenterkind::SoftwareRasteriser(c.renderer), c.software) << (c.renderer ? c.renderer : "(none)");
}

// The choice over steps that only write down what was asked of them. A GPU
// renderer, Mesa's llvmpipe behind an accelerated OpenGL renderer, and SDL's
// own software renderer, as SDL and OpenGL describe them.
namespace {

using presenterkind::RendererFacts;

const RendererFacts NoRenderer{};
const RendererFacts Gpu{true, true, "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"};
const RendererFacts GlOnCpu{true, true, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)"};
const RendererFacts SoftwareRenderer{true, false, "software", nullptr};

class LoggedSteps final : public presenterkind::PresenterSteps {
  public:
    bool directRendering = true;
    RendererFacts accelerated = Gpu;  // what an accelerated renderer turns out to be
    RendererFacts software = SoftwareRenderer;
    bool surface = true;     // whether the window's framebuffer can be had
    bool onWayland = false;  // the window is a Wayland surface
    bool wayland = true;     // whether buffers of our own can be attached to it
    std::string log;

    bool DirectRendering() override {
        Note("dri?");
        return directRendering;
    }
    RendererFacts MakeRenderer(bool wantAccelerated) override {
        Note(wantAccelerated ? "accelerated" : "software");
        return wantAccelerated ? accelerated : software;
    }
    void DropRenderer() override { Note("drop"); }
    bool KeepRenderer() override {
        Note("TEXTURE");
        return true;
    }
    bool MakeSurface() override {
        Note(surface ? "SURFACE" : "surface-fails");
        return surface;
    }
    // Written down only on Wayland, so that the X11 orders above read as before.
    bool OnWayland() override {
        if (onWayland) Note("on-wayland");
        return onWayland;
    }
    bool MakeWayland() override {
        Note(wayland ? "WAYLAND" : "wayland-fails");
        return wayland;
    }

  private:
    void Note(const char* step) { log += log.empty() ? step : std::string(" ") + step; }
};

}  // namespace

TEST(SdlPresenterKind, ChoosesInItsOrderAndFallsBackToAnyPicture) {
    const struct {
        const char* what;
        PresenterKind asked;
        bool directRendering;
        RendererFacts accelerated;
        bool surface;
        bool made;
        const char* steps;
    } cases[] = {
        {"automatic on a GPU", PresenterKind::Automatic, true, Gpu, true, true, "dri? accelerated TEXTURE"},
        {"automatic without direct rendering (Xvfb, remote X)", PresenterKind::Automatic, false, Gpu, true, true,
         "dri? SURFACE"},
        {"automatic, direct rendering but OpenGL on the CPU (a VM)", PresenterKind::Automatic, true, GlOnCpu, true,
         true, "dri? accelerated drop SURFACE"},
        {"automatic, SDL falls back to its software renderer", PresenterKind::Automatic, true, SoftwareRenderer, true,
         true, "dri? accelerated drop SURFACE"},
        {"automatic, no renderer can be made", PresenterKind::Automatic, true, NoRenderer, true, true,
         "dri? accelerated SURFACE"},
        {"automatic, no framebuffer either: any renderer beats none", PresenterKind::Automatic, false, NoRenderer,
         false, true, "dri? surface-fails accelerated software TEXTURE"},
        {"automatic, CPU OpenGL and no framebuffer", PresenterKind::Automatic, true, GlOnCpu, false, true,
         "dri? accelerated drop surface-fails accelerated TEXTURE"},
        {"texture forced keeps OpenGL on the CPU", PresenterKind::Texture, false, GlOnCpu, true, true,
         "accelerated TEXTURE"},
        {"texture forced, no accelerated renderer", PresenterKind::Texture, true, NoRenderer, true, true,
         "accelerated software TEXTURE"},
        {"surface forced on a GPU", PresenterKind::Surface, true, Gpu, true, true, "SURFACE"},
        {"surface forced, no framebuffer", PresenterKind::Surface, true, Gpu, false, true,
         "surface-fails accelerated TEXTURE"},
    };
    for (const auto& c : cases) {
        LoggedSteps steps;
        steps.directRendering = c.directRendering;
        steps.accelerated = c.accelerated;
        steps.surface = c.surface;
        EXPECT_EQ(presenterkind::ChoosePresenter(c.asked, steps), c.made) << c.what;
        EXPECT_EQ(steps.log, c.steps) << c.what;
    }
}

TEST(SdlPresenterKind, OnWaylandItsOwnBuffersComeFirstAndAnyPictureAfter) {
    const struct {
        const char* what;
        PresenterKind asked;
        bool onWayland, wayland, directRendering, surface;
        const char* steps;
    } cases[] = {
        {"automatic on Wayland, with or without a GPU", PresenterKind::Automatic, true, true, true, false,
         "on-wayland WAYLAND"},
        {"automatic on Wayland, the buffers cannot be made", PresenterKind::Automatic, true, false, true, false,
         "on-wayland wayland-fails dri? accelerated TEXTURE"},
        {"automatic on X11 is as it was", PresenterKind::Automatic, false, true, false, true, "dri? SURFACE"},
        {"wayland forced", PresenterKind::Wayland, true, true, true, true, "WAYLAND"},
        {"wayland forced on X11: the automatic choice follows", PresenterKind::Wayland, false, false, false, true,
         "wayland-fails dri? SURFACE"},
        {"surface forced on Wayland is not overruled", PresenterKind::Surface, true, true, true, true, "SURFACE"},
        {"texture forced on Wayland is not overruled", PresenterKind::Texture, true, true, true, true,
         "accelerated TEXTURE"},
    };
    for (const auto& c : cases) {
        LoggedSteps steps;
        steps.onWayland = c.onWayland;
        steps.wayland = c.wayland;
        steps.directRendering = c.directRendering;
        steps.surface = c.surface;
        EXPECT_TRUE(presenterkind::ChoosePresenter(c.asked, steps)) << c.what;
        EXPECT_EQ(steps.log, c.steps) << c.what;
    }
    EXPECT_STREQ(presenterkind::PresenterName(PresenterKind::Wayland), "wayland");
    EXPECT_STREQ(presenterkind::PresenterName(PresenterKind::Surface), "surface");
    EXPECT_STREQ(presenterkind::PresenterName(PresenterKind::Texture), "texture");
}

TEST(SdlPresenterKind, NothingToShowWhenNoPresenterCanBeMade) {
    for (PresenterKind asked : {PresenterKind::Automatic, PresenterKind::Texture, PresenterKind::Surface}) {
        LoggedSteps steps;
        steps.accelerated = NoRenderer;
        steps.software = NoRenderer;
        steps.surface = false;
        EXPECT_FALSE(presenterkind::ChoosePresenter(asked, steps)) << int(asked);
    }
}
