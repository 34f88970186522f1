/*
 * Writes 800x600 palette pages as a looping GIF through giflib, storing for each frame only the
 * rectangle that changed. Opening sets up the buffers, the header and the loop block; each image
 * is then compared with the copy of the page kept in avant, and closing frees everything, even
 * after a failed opening. Bytes go from giflib through ecrit to the film's sortie, and error codes
 * stay in GIF_FILM for gif_erreur to word.
 */
#include "film/gif.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <unistd.h>

enum { LARGEUR = 800, HAUTEUR = 600 };

// Keeps giflib's word for the failure.
static bool rate(GIF_FILM *f)
{
    f->erreur_gif = f->gif->Error;
    return false;
}

// To the fd; a failed write is kept with its errno.
static int vers_fd(void *qui, const unsigned char *octets, int n)
{
    GIF_FILM *f = static_cast<GIF_FILM *>(qui);
    int faits = 0;
    while (faits < n) {
        // A pipe may take only part of the bytes: go on from what is done.
        ssize_t r = write(f->fd, octets + faits, n - faits);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            // A write of 0 sets no errno, so EIO stands in for it.
            f->erreur_systeme = r < 0 ? errno : EIO;
            return faits;
        }
        faits += r;
    }
    return faits;
}

// giflib hands every byte to this, and this to the film's sortie.
static int ecrit(GifFileType *gif, const GifByteType *octets, int n)
{
    GIF_FILM *f = static_cast<GIF_FILM *>(gif->UserData);
    int faits = f->sortie(f->qui, octets, n);
    // A sortie that falls short without naming an error still leaves one, so gif_ferme reports
    // failure.
    if (faits < n && !f->erreur_systeme)
        f->erreur_systeme = EIO;
    return faits;
}

static bool ouvre(GIF_FILM *f, int fd, GIF_SORTIE sortie, void *qui, const COULEUR couleurs[256], int echelle)
{
    *f = GIF_FILM{};
    f->fd = fd;
    f->sortie = sortie;
    f->qui = qui;
    f->echelle = echelle;
    int erreur = 0;
    // f becomes the UserData that ecrit casts back: the film must stay at this address until
    // closed.
    f->gif = EGifOpen(f, ecrit, &erreur);
    f->avant = static_cast<unsigned char *>(calloc(LARGEUR * HAUTEUR, 1));
    f->ligne = static_cast<unsigned char *>(malloc(LARGEUR * echelle));
    if (!f->gif) {
        f->erreur_gif = erreur;
        return false;
    }
    // Whatever was obtained stays in f, for gif_ferme to free.
    if (!f->avant || !f->ligne) {
        f->erreur_systeme = ENOMEM;
        return false;
    }
    EGifSetGifVersion(f->gif, true);

    GifColorType teintes[256];
    for (int i = 0; i < 256; i++) {
        teintes[i].Red = huit_bits(couleurs[i].r);
        teintes[i].Green = huit_bits(couleurs[i].g);
        teintes[i].Blue = huit_bits(couleurs[i].b);
    }
    ColorMapObject *table = GifMakeMapObject(256, teintes);
    if (!table) {
        f->erreur_systeme = ENOMEM;
        return false;
    }
    int r = EGifPutScreenDesc(f->gif, LARGEUR * echelle, HAUTEUR * echelle, 8, 0, table);
    // giflib made its own copy of the map for the screen.
    GifFreeMapObject(table);
    if (r == GIF_ERROR)
        return rate(f);

    // The browsers' way of saying "loop for ever".
    static const GifByteType netscape[] = "NETSCAPE2.0";
    static const GifByteType toujours[] = {1, 0, 0};
    if (EGifPutExtensionLeader(f->gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(f->gif, 11, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(f->gif, 3, toujours) == GIF_ERROR || EGifPutExtensionTrailer(f->gif) == GIF_ERROR)
        return rate(f);
    return true;
}

bool gif_ouvre(GIF_FILM *f, int fd, const COULEUR couleurs[256], int echelle)
{
    return ouvre(f, fd, vers_fd, f, couleurs, echelle);
}

bool gif_ouvre_vers(GIF_FILM *f, GIF_SORTIE sortie, void *qui, const COULEUR couleurs[256], int echelle)
{
    return ouvre(f, -1, sortie, qui, couleurs, echelle);
}

bool gif_image(GIF_FILM *f, const unsigned char *const *lignes, int centiemes)
{
    // The box of what changed since the last frame; all of the first one.
    int haut = HAUTEUR, bas = -1, gauche = LARGEUR, droite = -1;
    for (int i = 0; i < HAUTEUR; i++) {
        const unsigned char *p = lignes[i], *a = f->avant + i * LARGEUR;
        if (f->ecrites > 0 && memcmp(p, a, LARGEUR) == 0)
            continue;
        int j0 = 0, j1 = LARGEUR - 1;
        if (f->ecrites > 0) {
            // The memcmp above found a difference, so both scans stop inside the row.
            while (p[j0] == a[j0])
                j0++;
            while (p[j1] == a[j1])
                j1--;
        }
        haut = haut < i ? haut : i;
        bas = i;
        gauche = gauche < j0 ? gauche : j0;
        droite = droite > j1 ? droite : j1;
        // Skipped rows are already equal, so after the loop avant holds the whole new page.
        memcpy(f->avant + i * LARGEUR, p, LARGEUR);
    }
    if (bas < 0)  // nothing changed; a frame still needs one pixel
        haut = bas = gauche = droite = 0;

    GraphicsControlBlock gcb = {};
    // The previous picture stays on screen, which is what lets a frame carry only its changed box.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = centiemes;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(f->gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR)
        return rate(f);

    int e = f->echelle, largeur = droite - gauche + 1;
    // At scale 2, columns 10 to 14 and rows 20 to 22 give a 10x6 image at (20, 40).
    if (EGifPutImageDesc(f->gif, gauche * e, haut * e, largeur * e, (bas - haut + 1) * e, false, nullptr) ==
        GIF_ERROR)
        return rate(f);
    for (int i = haut; i <= bas; i++) {
        const unsigned char *p = f->avant + i * LARGEUR + gauche;
        for (int j = 0; j < largeur; j++)
            memset(f->ligne + j * e, p[j], e);
        for (int k = 0; k < e; k++)
            if (EGifPutLine(f->gif, f->ligne, largeur * e) == GIF_ERROR)
                return rate(f);
    }
    f->ecrites++;
    return true;
}

// Needs an f that went through an opening, successful or not. The pointers are cleared, so a
// second call frees nothing twice.
bool gif_ferme(GIF_FILM *f)
{
    int erreur = 0;
    // giflib frees its part whatever happens.
    if (f->gif && EGifCloseFile(f->gif, &erreur) == GIF_ERROR && !f->erreur_gif)
        f->erreur_gif = erreur;
    f->gif = nullptr;
    free(f->avant);
    free(f->ligne);
    f->avant = f->ligne = nullptr;
    return !f->erreur_gif && !f->erreur_systeme;
}

const char *gif_erreur(const GIF_FILM *f)
{
    // The system's error goes first: it tells why a write failed, where giflib only knows that it
    // did.
    if (f->erreur_systeme)
        return strerror(f->erreur_systeme);
    if (f->erreur_gif)
        return GifErrorString(f->erreur_gif);
    return "no error";
}
