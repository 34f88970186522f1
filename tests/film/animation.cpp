/*
 * Decodes a whole GIF into memory with giflib, then replays its frames on one canvas, toile, which
 * carries over from frame to frame. Each turn of the loop reads the frame's extensions, draws its
 * pixels, stores a copy of the canvas and only then applies the disposal. A failed open or decode
 * returns early with erreur set and no images.
 */
#include "animation.h"

#include <cstring>
#include <gif_lib.h>

Animation lit_animation(const std::string &fichier)
{
    Animation a;
    int erreur = 0;
    GifFileType *gif = DGifOpenFileName(fichier.c_str(), &erreur);
    if (!gif) {
        a.erreur = GifErrorString(erreur);
        return a;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        a.erreur = GifErrorString(gif->Error);
        DGifCloseFile(gif, &erreur);
        return a;
    }
    a.largeur = gif->SWidth;
    a.hauteur = gif->SHeight;
    auto rgb = [](const GifColorType &c) { return (uint32_t)(c.Red << 16 | c.Green << 8 | c.Blue); };
    std::vector<uint32_t> toile(a.largeur * a.hauteur, VIDE);
    for (int n = 0; n < gif->ImageCount; n++) {
        const SavedImage &im = gif->SavedImages[n];
        for (int e = 0; e < im.ExtensionBlockCount; e++) {
            const ExtensionBlock &b = im.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < im.ExtensionBlockCount) {
                const ExtensionBlock &suite = im.ExtensionBlocks[e + 1];
                // The block after the identifier holds 1, then a 16-bit loop count, low byte
                // first, where 0 means endless: 1, 0, 0 gives true; 1, 3, 0 gives false.
                a.boucle = suite.ByteCount == 3 && suite.Bytes[0] == 1 && suite.Bytes[1] == 0 && suite.Bytes[2] == 0;
            }
        }
        GraphicsControlBlock gcb = {};
        // Stays in force for a frame with no graphics control block; left at zero, it would make
        // colour index 0 transparent.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, n, &gcb);
        a.delais.push_back(gcb.DelayTime);
        a.dispositions.push_back(gcb.DisposalMode);
        const ColorMapObject *table = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc &d = im.ImageDesc;
        a.cadres.push_back({d.Left, d.Top, d.Width, d.Height});
        std::vector<uint32_t> avant;
        // Must be saved before the drawing below overwrites toile.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            avant = toile;
        for (int i = 0; i < d.Height; i++)
            for (int j = 0; j < d.Width; j++) {
                int indice = im.RasterBits[i * d.Width + j];
                if (indice == gcb.TransparentColor)
                    continue;
                int y = d.Top + i, x = d.Left + j;
                // Clips a frame that overruns the screen: at width 800, x = 800 would otherwise
                // land in column 0 of the next row.
                if (table && y < a.hauteur && x < a.largeur)
                    toile[y * a.largeur + x] = rgb(table->Colors[indice]);
            }
        a.images.push_back(toile);
        // What the next frame is drawn over: browsers clear a frame's box
        // to nothing for "restore to background".
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            toile = avant;
        else if (gcb.DisposalMode == DISPOSE_BACKGROUND)
            for (int i = d.Top; i < d.Top + d.Height && i < a.hauteur; i++)
                for (int j = d.Left; j < d.Left + d.Width && j < a.largeur; j++)
                    toile[i * a.largeur + j] = VIDE;
    }
    DGifCloseFile(gif, &erreur);
    return a;
}
