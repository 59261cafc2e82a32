// The names the GDI and web back ends used before scaler.h and modes.h:
// forwards only, to go once every back end speaks the new ones.
#pragma once

#include "modes.h"
#include "scaler.h"

namespace screenmap {

using PixelRect = scaler::Rect;
using ModeSize = modes::Size;
inline const auto& OfferedModes = modes::Offered;

inline bool ModeOffered(int width, int height) { return modes::IsOffered(width, height); }
inline void DisplayAspect(int width, int height, int* num, int* den) { modes::DisplayAspect(width, height, num, den); }
using scaler::PictureFromScreen;
using scaler::PictureRect;
using scaler::SampleMap;
using scaler::ScreenFromPicture;
using scaler::ScreenRectOf;

}  // namespace screenmap
