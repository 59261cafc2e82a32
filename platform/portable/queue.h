// The window system's queue as the layer's own input side and DirectDraw
// reach it; back ends use input.h.
#pragma once
#include "platform.h"

// Post an input message to the program's top-level window, if one exists.
void win_PostInput(UINT message, WPARAM wParam, LPARAM lParam);

// A WM_MOUSEMOVE made from pointer motion. A move still waiting at the end
// of the queue, first queued less than a frame ago, is brought up to date
// instead of followed by another, so the motion between two reads of a
// drawing program is one message, as on Windows.
void win_PostMotion(WPARAM wParam, LPARAM lParam);

// Send WM_ACTIVATE for a change of focus that the system reports.
void win_SetFocus(bool active);

// The program flipped (or tried to): it draws, so its next empty poll is
// no reason to wait.
void win_Flipped();

// input.cpp: the queue is being read (the back end's events are in).
void in_QueueRead();
