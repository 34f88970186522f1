// The hooks of feu-veille-essai.scr, feu.scr's test build, put in by the
// linker's --wrap: the seed pinned (FEU_CALE_GRAINE), the fire stopped on
// a frame (FEU_CALE_FIGE), the pointer positions the saver read and the
// messages it showed written to FEU_CALE_JOURNAL, a Windows path.
#include <windows.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "journal.h"
#include "veille/veille.h"

// The core's functions by their C++ names, as the linker sees them.
extern "C" {
void __real__Z14veille_demarreP6VEILLEjx(VEILLE *v, unsigned graine, long long intervalle);
void __real__Z12veille_imageP6VEILLE(VEILLE *v);

void __wrap__Z14veille_demarreP6VEILLEjx(VEILLE *v, unsigned graine, long long intervalle)
{
    const char *g = getenv("FEU_CALE_GRAINE");
    if (g && *g)
        graine = (unsigned)strtoul(g, nullptr, 10);
    journal("demarre %u %lld", graine, intervalle);
    __real__Z14veille_demarreP6VEILLEjx(v, graine, intervalle);
}

void __wrap__Z12veille_imageP6VEILLE(VEILLE *v)
{
    const char *f = getenv("FEU_CALE_FIGE");
    long long fige = f && *f ? atoll(f) : 0;
    if (fige && v->images >= fige)
        return;
    __real__Z12veille_imageP6VEILLE(v);
    if (v->images == fige)
        journal("fige %lld", fige);
}

extern BOOL(WINAPI *__real___imp_GetCursorPos)(LPPOINT);
static BOOL WINAPI curseur(LPPOINT p)
{
    BOOL r = __real___imp_GetCursorPos(p);
    journal("curseur %ld %ld", r ? p->x : -1L, r ? p->y : -1L);
    return r;
}
BOOL(WINAPI *__wrap___imp_GetCursorPos)(LPPOINT) = curseur;

extern int(WINAPI *__real___imp_MessageBoxA)(HWND, LPCSTR, LPCSTR, UINT);
static int WINAPI boite(HWND w, LPCSTR texte, LPCSTR titre, UINT type)
{
    // One line of the journal: the text's line ends as \n.
    char ligne[1024];
    size_t n = 0;
    for (const char *c = texte; *c && n + 2 < sizeof ligne; c++) {
        if (*c == '\n') {
            ligne[n++] = '\\';
            ligne[n++] = 'n';
        } else {
            ligne[n++] = *c;
        }
    }
    ligne[n] = 0;
    journal("message %s|%s|%s", titre, w ? "parent" : "seule", ligne);
    return __real___imp_MessageBoxA(w, texte, titre, type);
}
int(WINAPI *__wrap___imp_MessageBoxA)(HWND, LPCSTR, LPCSTR, UINT) = boite;
}

// The first frames' copies to the screen, and what the system said of each.
extern "C" {
extern int(WINAPI *__real___imp_SetDIBitsToDevice)(HDC, int, int, DWORD, DWORD, int, int, UINT, UINT, const VOID *,
                                                   const BITMAPINFO *, UINT);
static int WINAPI copie(HDC dc, int x, int y, DWORD l, DWORD h, int xs, int ys, UINT debut, UINT lignes,
                        const VOID *bits, const BITMAPINFO *bi, UINT usage)
{
    static int fois;
    int r = __real___imp_SetDIBitsToDevice(dc, x, y, l, h, xs, ys, debut, lignes, bits, bi, usage);
    if (fois < 3) {
        fois++;
        RECT c;
        int k = GetClipBox(dc, &c);
        journal("copie %d %d %lu %lu -> %d, clip %d %ld %ld %ld %ld", x, y, l, h, r, k, c.left, c.top, c.right,
                c.bottom);
    }
    return r;
}
int(WINAPI *__wrap___imp_SetDIBitsToDevice)(HDC, int, int, DWORD, DWORD, int, int, UINT, UINT, const VOID *,
                                            const BITMAPINFO *, UINT) = copie;
}
