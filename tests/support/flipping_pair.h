// A flipping pair in an exclusive 8-bit mode of the given size, made as the
// program's bring-up makes it, for tests of our DirectDraw over the headless
// back end.
#pragma once
#include <gtest/gtest.h>

#include "headless.h"

struct FlippingPair {
    LPDIRECTDRAW dd = nullptr;
    LPDIRECTDRAWSURFACE front = nullptr, back = nullptr;

    FlippingPair(HWND window, int w, int h) {
        headless::SetModes({{w, h}});
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        EXPECT_EQ(dd->SetDisplayMode(w, h, 8), DD_OK);
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        EXPECT_EQ(dd->CreateSurface(&desc, &front, nullptr), DD_OK);
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        EXPECT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    }

    // An off-screen surface of the same DirectDraw object.
    LPDIRECTDRAWSURFACE Plain(int w, int h) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = w;
        desc.dwHeight = h;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        LPDIRECTDRAWSURFACE s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DD_OK);
        return s;
    }
};
