// The portable fade on another processor: built for ARM64 (NEON) and run
// under qemu by the tests. Self-contained, for there is no ARM64 Allegro
// here: the plain sweep is restated below, and pages are plain arrays with
// row pointers. Exits 0 when every page comes out byte for byte the same.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

void efface_vague_portable(unsigned char **lignes);

static void simple(unsigned char **p)
{
    for (int i = 1; i < 599; i++)
        for (int j = 1; j < 799; j++) {
            int a = (p[i - 1][j] + p[i + 1][j] + p[i][j - 1] + p[i][j + 1]) / 4;
            p[i][j] = a > 1 ? a - 2 : 0;
        }
}

int main()
{
    std::mt19937 g(3);
    const char *noms[] = {"random bytes", "sparse dots", "black", "one in three lit", "all 255", "scattered"};
    int fautes = 0;
    for (int sorte = 0; sorte < 6; sorte++) {
        std::vector<unsigned char> a(800 * 600), b;
        for (unsigned char &x : a) {
            unsigned r = g();
            unsigned char v[] = {(unsigned char)r, (unsigned char)(r % 500 == 0 ? 255 : 0), 0,
                                 (unsigned char)(r % 3 ? 0 : r >> 8), 255,
                                 (unsigned char)(r % 40 == 0 ? r >> 24 : 0)};
            x = v[sorte];
        }
        b = a;
        unsigned char *la[600], *lb[600];
        for (int i = 0; i < 600; i++) {
            la[i] = &a[800 * i];
            lb[i] = &b[800 * i];
        }
        for (int passe = 0; passe < 4; passe++) {
            simple(la);
            efface_vague_portable(lb);
        }
        int d = 0;
        for (size_t i = 0; i < a.size(); i++)
            d += a[i] != b[i];
        printf("%s: %d bytes differ\n", noms[sorte], d);
        fautes += d;
    }
    return fautes != 0;
}
