/* FNV-1a of a page's bytes, row by row. Shared by the headless runs and the
 * interposer inside the demo, so that both sides compute the same thing. */
#ifndef EMPREINTE_H
#define EMPREINTE_H

#include <allegro.h>

static inline unsigned long long empreinte(BITMAP *page)
{
    unsigned long long h = 14695981039346656037ull;
    for (int i = 0; i < page->h; i++)
        for (int j = 0; j < page->w; j++) {
            h ^= page->line[i][j];
            h *= 1099511628211ull;
        }
    return h;
}

#endif
