/*
 * Works out the picture a saver's window must show and waits for the window to show it. horaire
 * asks a separate run for the frames with Enter down; attendu replays the effect in process with
 * the same seed and those frames, then scales the 800 x 600 page into the window's size. ecarts
 * polls captures of the window against that result.
 */
#include "veille.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include "effect/couleurs.h"
#include "effect/simulation.h"

using namespace std::chrono_literals;

std::string horaire(const Veilleuse &v, unsigned graine, int images)
{
    std::string sortie = Harness::suite + "/horaire";
    int statut = -1;
    pid_t p = lance({FEU_VEILLE, "--seed", std::to_string(graine), "--frames", std::to_string(images), "--delay",
                     std::to_string(v.delai), "--bursts", std::to_string(v.rafales),
                     "--schedule", std::to_string(images)},
                    {}, {}, sortie);
    statut = attend(p, 60s);
    std::string liste = lit_fichier(sortie);
    EXPECT_EQ(statut, 0) << "feu-veille --schedule: " << liste;
    if (!liste.empty() && liste.back() == '\n')
        liste.pop_back();
    return liste;
}

Attendu attendu(const Veilleuse &v, unsigned graine, int images, int l, int h, int bits)
{
    // "151,302,460": the frames one by one, increasing, none past the last.
    std::string liste = horaire(v, graine, images);
    std::vector<bool> entree(images + 1, false);
    std::stringstream lu(liste);
    std::string k;
    long long avant = 0;
    while (std::getline(lu, k, ',')) {
        long long n = std::stoll(k);
        EXPECT_TRUE(n > avant && n <= images) << liste;
        // The check above only records a failure and goes on, so this guard is what keeps a bad
        // number from indexing outside entree.
        if (n > avant && n <= images)
            entree[n] = true;
        avant = n;
    }
    std::unique_ptr<unsigned char[]> octets(new unsigned char[600 * 800]);
    unsigned char *lignes[600];
    for (int i = 0; i < 600; i++)
        lignes[i] = octets.get() + i * 800;
    COULEUR couleurs[256];
    demarre(graine, lignes, couleurs);
    for (int k = 1; k <= images; k++)
        image(lignes, entree[k]);

    // The largest 4:3 box, centred; each of its pixels the page's under
    // its centre; black around it.
    Attendu a;
    a.largeur = l, a.hauteur = h;
    a.pixels.assign((size_t)l * h, 0);
    // At 1000 x 600 the box is min(1000, 800) by min(600, 750), so 800 x 600, with x0 = 100 and y0
    // = 0.
    int bl = std::min(l, h * 4 / 3), bh = std::min(h, l * 3 / 4);
    int x0 = (l - bl) / 2, y0 = (h - bh) / 2;
    for (int y = 0; y < bh; y++)
        for (int x = 0; x < bl; x++) {
            // Doubled coordinates reach the pixel's centre without fractions: with bh = 300, row 0
            // reads page row 600 / 600 = 1 and row 299 reads 599, still inside the page.
            int i = (int)((2LL * y + 1) * 600 / (2LL * bh)), j = (int)((2LL * x + 1) * 800 / (2LL * bl));
            const COULEUR &c = couleurs[lignes[i][j]];
            auto cote = [&](int v, int b) { return (uint32_t)huit_bits(v) >> (8 - b); };
            int bv = bits == 5 ? 6 : bits;  // 16-bit screens keep 6 bits of green
            a.pixels[(size_t)(y0 + y) * l + x0 + x] = cote(c.r, bits) << 16 | cote(c.g, bv) << 8 | cote(c.b, bits);
        }
    return a;
}

void Veille::SetUp()
{
    // GetParam() has no value in a static suite set-up, so the suite's start is made here, from a
    // test.
    if (!tente)
        demarre_tout(*GetParam()->plateforme, Gestionnaire::aucun, GetParam()->ecran);
    Harness::SetUp();
}

void Veille::TearDown()
{
    GetParam()->nettoie(*this);
    Harness::TearDown();
}

int Veille::ecarts(Window w, const Attendu &a, Capture &c)
{
    // Stays -1 if no capture ever has the wanted size, so that case cannot pass for 0 differences.
    int differents = -1;
    jusqua(30s, [&] {
        c = capture(w);
        if (c.largeur != a.largeur || c.hauteur != a.hauteur)
            return false;
        differents = 0;
        for (size_t k = 0; k < a.pixels.size(); k++)
            differents += c.pixels[k] != a.pixels[k];
        return differents == 0;
    });
    return differents;
}

bool Veille::attend_feu(Window w)
{
    uint32_t fond = GetParam()->fond;
    return jusqua(20s, [&] {
        Capture c = capture(w);
        for (uint32_t p : c.pixels)
            if (p != 0 && p != fond)
                return true;
        return false;
    });
}
