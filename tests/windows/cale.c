/* Linked into a test build of the demo for Windows (feu-essai.exe) through
 * the linker's --wrap, to pin or break what cannot be reached from outside,
 * as tests/demo/cale.c does on Linux by preloading: a static program has no
 * preloading. Each behaviour is off unless its variable is set:
 *   FEU_CALE_TEMPS=N    the clock reads N seconds, so the seed is known
 *   FEU_CALE_GFX=1      set_gfx_mode fails for every driver but GFX_TEXT
 *   FEU_CALE_FIGE=N,M   after the Nth (and the Mth...) blit to the screen,
 *                       stop until the file FEU_CALE_REPRISE appears, and
 *                       remove it; meanwhile the library's own threads keep
 *                       the window and the key table current. 0 stops
 *                       when the program has its page, before the first
 *                       frame
 *   FEU_CALE_EMPREINTE=1  log a fingerprint of every page blitted
 *   FEU_CALE_JOURNAL=F  append the calls to these functions to F, and at
 *                       exit the number of frames shown
 * Files are named the Windows way (under Wine, Z: is the Linux root).
 */
#include <allegro.h>
#include <winalleg.h>
#include "empreinte.h"
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long entier(const char *nom, long defaut)
{
    const char *v = getenv(nom);
    return v && *v ? atol(v) : defaut;
}

static void journal(const char *format, ...)
{
    const char *nom = getenv("FEU_CALE_JOURNAL");
    if (!nom)
        return;
    FILE *f = fopen(nom, "ab");  /* Linux line ends, as the tests read them */
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

/* time() is inline in mingw's headers and calls _time64 from msvcrt.dll,
 * through the import pointer: that pointer is what gets wrapped. */
extern __time64_t (*__real___imp__time64)(__time64_t *);

static __time64_t temps(__time64_t *t)
{
    long fixe = entier("FEU_CALE_TEMPS", -1);
    if (fixe < 0)
        return __real___imp__time64(t);
    if (t)
        *t = fixe;
    return fixe;
}

__time64_t (*__wrap___imp__time64)(__time64_t *) = temps;

int __real_set_gfx_mode(int card, int w, int h, int v_w, int v_h);

int __wrap_set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
    int r = (entier("FEU_CALE_GFX", 0) && card != GFX_TEXT) ? -1 : __real_set_gfx_mode(card, w, h, v_w, v_h);
    journal("set_gfx_mode %s %d %d %d %d -> %d",
            card == GFX_TEXT ? "GFX_TEXT"
            : card == GFX_AUTODETECT_WINDOWED ? "GFX_AUTODETECT_WINDOWED" : "autre",
            w, h, v_w, v_h, r);
    return r;
}

void __real_allegro_message(AL_CONST char *msg, ...);

/* The demo passes its text through "%s". */
void __wrap_allegro_message(AL_CONST char *format, ...)
{
    va_list args;
    va_start(args, format);
    const char *texte = va_arg(args, const char *);
    va_end(args);
    journal("allegro_message %s", texte);
    __real_allegro_message(format, texte);
}

static long images;

/* Is frame n one of FEU_CALE_FIGE's comma-separated numbers? */
static int a_figer(long n)
{
    const char *v = getenv("FEU_CALE_FIGE");
    while (v && *v) {
        char *fin;
        if (strtol(v, &fin, 10) == n)
            return 1;
        v = *fin == ',' ? fin + 1 : NULL;
    }
    return 0;
}

static void fige(long n)
{
    if (!a_figer(n))
        return;
    const char *reprise = getenv("FEU_CALE_REPRISE");
    journal("fige %ld", n);
    while (!reprise || GetFileAttributesA(reprise) == INVALID_FILE_ATTRIBUTES)
        Sleep(5);
    DeleteFileA(reprise);
}

void __real_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x, int dest_y,
                 int width, int height);

void __wrap_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x, int dest_y,
                 int width, int height)
{
    __real_blit(source, dest, source_x, source_y, dest_x, dest_y, width, height);
    if (dest != screen)
        return;
    if (++images == 1)
        journal("blit screen %d %d %d %d %d %d", source_x, source_y, dest_x, dest_y, width, height);
    if (entier("FEU_CALE_EMPREINTE", 0))
        journal("image %ld %016llx", images, empreinte(source));
    fige(images);
}

BITMAP *__real_create_bitmap(int width, int height);

BITMAP *__wrap_create_bitmap(int width, int height)
{
    BITMAP *b = __real_create_bitmap(width, height);
    if (b && width == 800 && height == 600)
        fige(0);
    return b;
}

static void bilan(void)
{
    journal("images %ld", images);
}

__attribute__((constructor)) static void prepare(void)
{
    atexit(bilan);
}
