/* The window tests' hooks into the unchanged demo, to pin or break what
 * cannot be reached from outside. On Linux this file is preloaded into the
 * demo; for Windows it is linked into a test build of it (feu-essai.exe)
 * through the linker's --wrap, a static program having no preloading. Only
 * the way to reach the library's own function and the way to wait differ.
 * Each behaviour is off unless its variable is set:
 *   FEU_CALE_TEMPS=N    the clock reads N seconds, so the seed is known
 *   FEU_CALE_GFX=1      set_gfx_mode fails for every driver but GFX_TEXT
 *   FEU_CALE_PAGE=1     create_bitmap fails when the program itself asks
 *                       for its page
 *   FEU_CALE_FIGE=N,M   after the Nth (and the Mth...) blit to the screen,
 *                       stop until let go: on Linux by SIGUSR1, on Windows
 *                       once the file FEU_CALE_REPRISE appears (it is then
 *                       removed). Meanwhile the library's own threads keep
 *                       the window and the key table current. 0 stops when
 *                       the program has its page, before the first frame
 *   FEU_CALE_COMPTE=F   keep the number of frames shown so far in F
 *   FEU_CALE_EMPREINTE=1  log a fingerprint of every page blitted
 *   FEU_CALE_PAUSE=F    on Windows, while stopped: once the file F appears
 *                       (it is then removed), Ctrl-Break, as the system
 *                       brings it
 *   FEU_CALE_ECHELLE=1  on Windows, log once the window is made how the
 *                       system sees the program: its DPI awareness (0 none,
 *                       1 the system's, 2 per monitor), the DPI it is told,
 *                       the screen's size it is told ("echelle ...")
 *   FEU_CALE_FOND=1     on Windows, log when the library is told its window
 *                       went behind others ("fond"), from the first frame on
 *   FEU_CALE_JOURNAL=F  append the program's calls to these functions to F,
 *                       its shutdown of the library ("allegro_exit"), the
 *                       close requests as they reach the program
 *                       ("fermeture"), on Windows each Ctrl-C once the
 *                       program's handler has taken it ("ctrl-c"), and at
 *                       exit the number of frames shown. Also each change of
 *                       the library's key table, as the program reads it,
 *                       seen at every frame and while stopped ("touche 67
 *                       bas 10": the key's scancode, down or up, the frames
 *                       shown so far): a test then knows that the program
 *                       will see a key, without guessing how long the
 *                       library's thread takes to get it
 * Under Wine files are named the Windows way (Z: is the Linux root).
 */
#ifndef _WIN32
#define _GNU_SOURCE
#endif
#include <allegro.h>
#include "empreinte.h"
#include "journal.h"
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long entier(const char *nom, long defaut)
{
    const char *v = getenv(nom);
    return v && *v ? atol(v) : defaut;
}

static long images;
static void fige(long n);
static void bilan(void);

/* The key table as last logged. */
static char vues[KEY_MAX];

static void touches(void)
{
    for (int k = 1; k < KEY_MAX; k++) {
        char bas = key[k] != 0;
        if (bas != vues[k]) {
            vues[k] = bas;
            journal("touche %d %s %ld", k, bas ? "bas" : "haut", images);
        }
    }
}

/* The per-platform part: CALE(f) is the hook for f, VRAI(type, f) the
 * library's own f, attend_reprise() waits to be let go, du_programme()
 * and appel_du_programme() say whether the caller of the hook is the
 * program itself. */
#ifdef _WIN32
#include <winalleg.h>

#define CALE(nom) __wrap_##nom
#define VRAI(type, nom) __real_##nom

int __real_set_gfx_mode(int card, int w, int h, int v_w, int v_h);
void __real_allegro_message(AL_CONST char *msg, ...);
void __real_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x, int dest_y,
                 int width, int height);
BITMAP *__real_create_bitmap(int width, int height);
int __real_set_close_button_callback(void (*proc)(void));
void __real_allegro_exit(void);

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

/* The program's console handler, which the system calls on a thread of its
 * own: a Ctrl-C is logged once the handler has returned, so that a test can
 * let the program go on knowing it has taken it. */
extern BOOL (WINAPI *__real___imp_SetConsoleCtrlHandler)(PHANDLER_ROUTINE, BOOL);
static PHANDLER_ROUTINE controle;

static BOOL WINAPI controle_note(DWORD evenement)
{
    BOOL r = controle(evenement);
    if (evenement == CTRL_C_EVENT)
        journal("ctrl-c");
    return r;
}

static BOOL WINAPI pose_controle(PHANDLER_ROUTINE routine, BOOL ajoute)
{
    if (routine && ajoute) {
        controle = routine;
        routine = controle_note;
    }
    return __real___imp_SetConsoleCtrlHandler(routine, ajoute);
}

BOOL (WINAPI *__wrap___imp_SetConsoleCtrlHandler)(PHANDLER_ROUTINE, BOOL) = pose_controle;

/* Called by the library's window thread as the window loses the focus. */
static void fond(void)
{
    journal("fond");
}

/* The system brings a console's Ctrl-C or Ctrl-Break to a program on a
 * thread of its own, running the console's routine, which calls the
 * handlers in turn, the system's own last. Wine does so for Ctrl-C on
 * SIGINT, but has no way to send Ctrl-Break from outside. */
static void ctrl_break(void)
{
    FARPROC routine = GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine");
    if (!routine) {
        journal("ctrl-break: no CtrlRoutine");
        return;
    }
    /* Logged first: the system's handling may end the process at once. */
    journal("ctrl-break");
    HANDLE fil = CreateThread(NULL, 0, (LPTHREAD_START_ROUTINE)(void (*)(void))routine,
                              (void *)(uintptr_t)CTRL_BREAK_EVENT, 0, NULL);
    if (fil)
        CloseHandle(fil);
    else
        journal("ctrl-break: no thread");
}

/* Through user32's exports: mingw's headers declare these only for
 * Windows 10 and later. */
static void echelle(void)
{
    HMODULE user32 = GetModuleHandleA("user32.dll");
    void *(WINAPI *contexte)(void) =
        (void *(WINAPI *)(void))(void (*)(void))GetProcAddress(user32, "GetThreadDpiAwarenessContext");
    int (WINAPI *conscience)(void *) =
        (int (WINAPI *)(void *))(void (*)(void))GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext");
    if (!contexte || !conscience) {
        journal("echelle: no DPI awareness in user32");
        return;
    }
    HDC dc = GetDC(NULL);
    journal("echelle conscience=%d dpi=%d ecran=%dx%d", conscience(contexte()), GetDeviceCaps(dc, LOGPIXELSX),
            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ReleaseDC(NULL, dc);
}

static void attend_reprise(void)
{
    const char *reprise = getenv("FEU_CALE_REPRISE");
    const char *pause = getenv("FEU_CALE_PAUSE");
    while (!reprise || GetFileAttributesA(reprise) == INVALID_FILE_ATTRIBUTES) {
        if (pause && GetFileAttributesA(pause) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileA(pause);
            ctrl_break();
        }
        touches();
        Sleep(5);
    }
    DeleteFileA(reprise);
}

/* --wrap reaches the library's own calls too: the program's page is the
 * only one of the screen's size. */
#define du_programme(largeur, hauteur) ((largeur) == 800 && (hauteur) == 600)
/* Nothing in the library itself calls allegro_exit but from its own file,
 * which --wrap does not reach. */
#define appel_du_programme() 1

__attribute__((constructor)) static void prepare(void)
{
    atexit(bilan);
}

#else
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#define CALE(nom) nom
/* Looked up once, on the first call. */
#define VRAI(type, nom)                      \
    ({                                       \
        static __typeof__(type) vrai_;       \
        if (!vrai_)                          \
            vrai_ = (type)suivant(#nom);     \
        vrai_;                               \
    })

static void *suivant(const char *nom)
{
    void *f = dlsym(RTLD_NEXT, nom);
    if (!f)
        abort();
    return f;
}

time_t time(time_t *t)
{
    long fixe = entier("FEU_CALE_TEMPS", -1);
    if (fixe < 0)
        return VRAI(time_t (*)(time_t *), time)(t);
    if (t)
        *t = fixe;
    return fixe;
}

static volatile sig_atomic_t reprise;

static void reprends(int signal)
{
    (void)signal;
    reprise = 1;
}

/* The library's thread blocks every signal, so SIGUSR1 reaches this one,
 * and cuts the sleep short. */
static void attend_reprise(void)
{
    while (!reprise) {
        touches();
        struct timespec t = {0, 5000000};
        nanosleep(&t, NULL);
    }
    reprise = 0;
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

#define du_programme(largeur, hauteur) dans_programme(__builtin_return_address(0))
#define appel_du_programme() dans_programme(__builtin_return_address(0))

void set_palette(AL_CONST PALETTE p)
{
    if (dans_programme(__builtin_return_address(0)))
        journal("set_palette");
    VRAI(void (*)(AL_CONST PALETTE), set_palette)(p);
}

/* Set in the demo only: xmessage's shell inherits this preload too. */
static int demo;

__attribute__((constructor)) static void prepare(void)
{
    signal(SIGUSR1, reprends);
}

__attribute__((destructor)) static void fin(void)
{
    if (demo)
        bilan();
}
#endif

int CALE(set_gfx_mode)(int card, int w, int h, int v_w, int v_h)
{
#ifndef _WIN32
    demo = 1;
#endif
    int r = (entier("FEU_CALE_GFX", 0) && card != GFX_TEXT)
                ? -1
                : VRAI(int (*)(int, int, int, int, int), set_gfx_mode)(card, w, h, v_w, v_h);
    journal("set_gfx_mode %s %d %d %d %d -> %d",
            card == GFX_TEXT ? "GFX_TEXT"
            : card == GFX_AUTODETECT_WINDOWED ? "GFX_AUTODETECT_WINDOWED" : "autre",
            w, h, v_w, v_h, r);
#ifdef _WIN32
    if (entier("FEU_CALE_ECHELLE", 0) && card != GFX_TEXT)
        echelle();
#endif
    return r;
}

/* The demo passes its text through "%s", but for the message of a library
 * that cannot start at all. */
void CALE(allegro_message)(AL_CONST char *format, ...)
{
    const char *texte = format;
    if (strcmp(format, "%s") == 0) {
        va_list args;
        va_start(args, format);
        texte = va_arg(args, const char *);
        va_end(args);
    }
    journal("allegro_message %s", texte);
    VRAI(void (*)(AL_CONST char *, ...), allegro_message)("%s", texte);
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

static void fige(long n)
{
    if (!a_figer(n))
        return;
    journal("fige %ld", n);
    attend_reprise();
}

BITMAP *CALE(create_bitmap)(int width, int height)
{
    BITMAP *(*vrai)(int, int) = VRAI(BITMAP * (*)(int, int), create_bitmap);
    if (!du_programme(width, height))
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

int CALE(set_close_button_callback)(void (*proc)(void))
{
    fermeture = proc;
    return VRAI(int (*)(void (*)(void)), set_close_button_callback)(proc ? ferme : NULL);
}

/* The library's own exit routine, which it also runs at exit: only the
 * program's own call is logged. */
void CALE(allegro_exit)(void)
{
    if (appel_du_programme())
        journal("allegro_exit");
    VRAI(void (*)(void), allegro_exit)();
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
#ifdef _WIN32
    remove(nom);  /* Windows' rename does not replace */
#endif
    rename(tmp, nom);
}

void CALE(blit)(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x, int dest_y,
                int width, int height)
{
    void (*vrai)(BITMAP *, BITMAP *, int, int, int, int, int, int) =
        VRAI(void (*)(BITMAP *, BITMAP *, int, int, int, int, int, int), blit);
    vrai(source, dest, source_x, source_y, dest_x, dest_y, width, height);
    if (dest != screen)
        return;
    if (++images == 1) {
        journal("blit screen %d %d %d %d %d %d", source_x, source_y, dest_x, dest_y, width, height);
#ifdef _WIN32
        /* The program has chosen its switching mode by now, which would
         * have dropped a callback set earlier. */
        if (entier("FEU_CALE_FOND", 0))
            set_display_switch_callback(SWITCH_OUT, fond);
#endif
    }
    if (entier("FEU_CALE_EMPREINTE", 0))
        journal("image %ld %016llx", images, empreinte(source));
    compte();
    touches();
    fige(images);
}

static void bilan(void)
{
    journal("images %ld", images);
}
