/* Preloaded into the unchanged demo by the window tests, to pin or break
 * what cannot be reached from outside. Each behaviour is off unless its
 * variable is set:
 *   FEU_CALE_TEMPS=N    time() returns N, so the seed is known
 *   FEU_CALE_GFX=1      set_gfx_mode fails for every driver but GFX_TEXT
 *   FEU_CALE_PAGE=1     create_bitmap fails when the program itself calls it
 *   FEU_CALE_FIGE=N,M   after the Nth (and the Mth...) blit to the screen,
 *                       stop until SIGUSR1; meanwhile the library's own
 *                       thread keeps the window and the key table current.
 *                       0 stops when the program has its page, before the
 *                       first frame
 *   FEU_CALE_COMPTE=F   keep the number of frames shown so far in F
 *   FEU_CALE_EMPREINTE=1  log a fingerprint of every page blitted
 *   FEU_CALE_JOURNAL=F  append the program's calls to these functions to F,
 *                       the close requests as they reach the program
 *                       ("fermeture"), and at exit the number of frames shown
 */
#define _GNU_SOURCE
#include <allegro.h>
#include "empreinte.h"
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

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
    FILE *f = fopen(nom, "a");
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

static void *suivant(const char *nom)
{
    void *f = dlsym(RTLD_NEXT, nom);
    if (!f)
        abort();
    return f;
}

time_t time(time_t *t)
{
    static time_t (*vrai)(time_t *);
    long fixe = entier("FEU_CALE_TEMPS", -1);
    if (fixe >= 0) {
        if (t)
            *t = fixe;
        return fixe;
    }
    if (!vrai)
        vrai = (time_t (*)(time_t *))suivant("time");
    return vrai(t);
}

/* Set in the demo only: xmessage's shell inherits this preload too. */
static int demo;

int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
    static int (*vrai)(int, int, int, int, int);
    demo = 1;
    if (!vrai)
        vrai = (int (*)(int, int, int, int, int))suivant("set_gfx_mode");
    int r = (entier("FEU_CALE_GFX", 0) && card != GFX_TEXT) ? -1 : vrai(card, w, h, v_w, v_h);
    journal("set_gfx_mode %s %d %d %d %d -> %d",
            card == GFX_TEXT ? "GFX_TEXT"
            : card == GFX_AUTODETECT_WINDOWED ? "GFX_AUTODETECT_WINDOWED" : "autre",
            w, h, v_w, v_h, r);
    return r;
}

/* Is this code address inside the main executable? It is always the first
 * object dl_iterate_phdr reports. */
struct cherche {
    uintptr_t adresse;
    int trouve;
};

static int rappel(struct dl_phdr_info *info, size_t taille, void *donnees)
{
    struct cherche *c = donnees;
    (void)taille;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr) *ph = &info->dlpi_phdr[i];
        uintptr_t debut = info->dlpi_addr + ph->p_vaddr;
        if (ph->p_type == PT_LOAD && c->adresse >= debut && c->adresse < debut + ph->p_memsz)
            c->trouve = 1;
    }
    return 1;
}

static int dans_programme(const void *adresse)
{
    struct cherche c = {(uintptr_t)adresse, 0};
    dl_iterate_phdr(rappel, &c);
    return c.trouve;
}

void set_palette(AL_CONST PALETTE p)
{
    static void (*vrai)(AL_CONST PALETTE);
    if (!vrai)
        vrai = (void (*)(AL_CONST PALETTE))suivant("set_palette");
    if (dans_programme(__builtin_return_address(0)))
        journal("set_palette");
    vrai(p);
}

static long images;
static volatile sig_atomic_t reprise;

static void reprends(int signal)
{
    (void)signal;
    reprise = 1;
}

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

/* Stops after frame n if asked to, until SIGUSR1. The library's thread
 * blocks every signal, so SIGUSR1 reaches this one. */
static void fige(long n)
{
    if (!a_figer(n))
        return;
    reprise = 0;
    journal("fige %ld", n);
    while (!reprise)
        pause();
}

__attribute__((constructor)) static void prepare(void)
{
    signal(SIGUSR1, reprends);
}

BITMAP *create_bitmap(int width, int height)
{
    static BITMAP *(*vrai)(int, int);
    if (!vrai)
        vrai = (BITMAP * (*)(int, int)) suivant("create_bitmap");
    if (!dans_programme(__builtin_return_address(0)))
        return vrai(width, height);
    BITMAP *b = entier("FEU_CALE_PAGE", 0) ? NULL : vrai(width, height);
    journal("create_bitmap %d %d -> %s", width, height, b ? "ok" : "NULL");
    if (b)
        fige(0);
    return b;
}

/* The program's close callback, called by the library's input thread as a
 * close request arrives: logged first, so that a test can time the end
 * from the moment the request was delivered. */
static void (*fermeture)(void);

static void ferme(void)
{
    journal("fermeture");
    fermeture();
}

int set_close_button_callback(void (*proc)(void))
{
    static int (*vrai)(void (*)(void));
    if (!vrai)
        vrai = (int (*)(void (*)(void)))suivant("set_close_button_callback");
    fermeture = proc;
    return vrai(proc ? ferme : NULL);
}

/* Rewrites F with the count now and then: cheap enough for every frame. */
static void compte(void)
{
    const char *nom = getenv("FEU_CALE_COMPTE");
    if (!nom || images % 256)
        return;
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.nouveau", nom);
    FILE *f = fopen(tmp, "w");
    if (!f)
        return;
    fprintf(f, "%ld\n", images);
    fclose(f);
    rename(tmp, nom);
}

void blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x,
          int dest_y, int width, int height)
{
    static void (*vrai)(BITMAP *, BITMAP *, int, int, int, int, int, int);
    if (!vrai)
        vrai = (void (*)(BITMAP *, BITMAP *, int, int, int, int, int, int))suivant("blit");
    vrai(source, dest, source_x, source_y, dest_x, dest_y, width, height);
    if (dest != screen)
        return;
    if (++images == 1)
        journal("blit screen %d %d %d %d %d %d", source_x, source_y, dest_x, dest_y, width, height);
    if (entier("FEU_CALE_EMPREINTE", 0))
        journal("image %ld %016llx", images, empreinte(source));
    compte();
    fige(images);
}

__attribute__((destructor)) static void bilan(void)
{
    if (demo)
        journal("images %ld", images);
}
