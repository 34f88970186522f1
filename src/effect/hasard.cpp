#include "hasard.h"

#include <cstdint>

// The ISO C standard's example generator, on an exact 32-bit state.
static uint32_t next = 1;

void hasard_graine(unsigned graine)
{
    next = graine;
}

int hasard()
{
    next = next * 1103515245u + 12345u;
    return (int)((next / 65536) % 32768);
}
