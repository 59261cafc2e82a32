// The platform header of builds over our own layer: the Win32 and DirectDraw
// subset the program is written against, provided by this folder.
#pragma once
#include "win_api.h"
#include "ddraw_api.h"
