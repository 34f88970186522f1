// The fire palette as 256 plain colours, with 6 bits per component as the
// library's palettes hold them, and the widening to the 8 bits a screen
// shows.
#pragma once

struct COULEUR {
    unsigned char r, g, b;  // 0..63
};

// Black, then reds, then rising green, then full green with rising blue up
// to 255, the heat of a fresh particle. Red is noise, drawn once per entry
// 1..255 in order.
void remplit_palette(COULEUR couleurs[256]);

// 0..63 to 0..255 as the library widens a palette for a window: the top
// bits repeated below, so 63 gives 255.
inline int huit_bits(int v)
{
    return (v << 2) | (v >> 4);
}
