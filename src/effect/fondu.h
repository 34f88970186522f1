// The cooling: every interior pixel becomes the average of its four
// neighbours less 2, which turns dots into fading trails.
#pragma once

#include <allegro.h>

// Fades an 8-bit memory bitmap of at least 800x600 in place by one step.
// Rows 0 and 599 and columns 0 and 799 are read but never written.
void efface_progressif(BITMAP *page);
