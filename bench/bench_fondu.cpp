// The fade on typical pages: the plain sweep, the shipped fade, each
// wavefront path this processor runs, and one memcpy of the page, which is
// what one pass over memory costs. Also one particle step.
//
// Counters: x_simple is how many times faster than the plain sweep on the
// same page; x_memcpy is the time over one memcpy of the page.
//
// Each measured call must count one pass of its own path in fondu.h's
// passes(), and none of another: the paths give the same bytes, so a call
// that took another path would only show as that path's figures under this
// one's name. A benchmark where one does not stops with an error, and the
// program fails.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <allegro.h>

#include "effect/fondu.h"
#include "effect/hasard.h"
#include "effect/particules.h"
#include "effet_allegro.h"

#include "banc.h"
#include "effect/pages.h"

namespace {

struct Scene {
    const char *nom;
    std::vector<unsigned char> octets;  // 800x600, row after row
};

std::vector<Scene> scenes;

BITMAP *nouvelle_page()
{
    BITMAP *b = create_bitmap_ex(8, 800, 600);
    clear_bitmap(b);
    return b;
}

void restaure(BITMAP *b, const std::vector<unsigned char> &v)
{
    for (int i = 0; i < 600; i++)
        memcpy(b->line[i], &v[i * 800], 800);
}

// The pages of tests/effect/pages.h, which the browser's benchmark takes
// too.
void prepare_scenes()
{
    for (int n = 0; n < NB_SCENES; n++) {
        std::vector<unsigned char> v(800 * 600);
        unsigned char *lignes[600];
        lignes_de(v.data(), lignes);
        scene(n, lignes);
        scenes.push_back({nom_scene(n), v});
    }
}

typedef void (*Passe)(BITMAP *);

void memcpy_page(BITMAP *b)
{
    static std::vector<unsigned char> ailleurs(800 * 600);
    memcpy(ailleurs.data(), b->line[0], 800 * 600);
    benchmark::ClobberMemory();
}

// One pass by each path of fondu.h, by the path's name: simple, portable...
#define PASSE(C, nom, fonction, ici) \
    void nom(BITMAP *b) { efface_par(CHEMIN_##C, b); }
FEU_CHEMINS(PASSE)
#undef PASSE
#define PASSE(C, nom, fonction, ici) nom,
const Passe par_chemin[NB_CHEMINS] = {FEU_CHEMINS(PASSE)};
#undef PASSE

const int AUCUN = -1;  // the path of what makes no pass: memcpy

// The calls that did not count what their path should, for main.
std::vector<std::string> fautes;

// One timed pass from the scene's page; the restore and the count are not
// timed. False, and the call noted in fautes, when it did not count one
// pass of chemin and none of another.
bool une_passe(Passe f, int chemin, const char *quoi, BITMAP *b, const Scene &s, double *t)
{
    restaure(b, s.octets);
    unsigned long avant[NB_CHEMINS];
    for (int c = 0; c < NB_CHEMINS; c++)
        avant[c] = passes(c);
    auto t0 = std::chrono::steady_clock::now();
    f(b);
    auto t1 = std::chrono::steady_clock::now();
    *t = std::chrono::duration<double>(t1 - t0).count();
    std::string compte;
    bool juste = true;
    for (int c = 0; c < NB_CHEMINS; c++) {
        unsigned long n = passes(c) - avant[c];
        juste &= n == (c == chemin ? 1u : 0u);
        if (n)
            compte += std::string(compte.empty() ? "" : ", ") + std::to_string(n) + " of " + nom_chemin(c);
    }
    if (!juste)
        fautes.push_back(std::string(quoi) + " on " + s.nom + ": one pass counted " +
                         (compte.empty() ? "no pass" : compte) + ", not one of " +
                         (chemin == AUCUN ? "none" : nom_chemin(chemin)));
    return juste;
}

// Median of many passes, kept per scene: the yardsticks of the ratios. 0
// when a pass did not count as it should.
double reference(Passe f, int chemin, const char *quoi, const Scene &s)
{
    static std::map<std::pair<Passe, const Scene *>, double> deja;
    auto cle = std::make_pair(f, &s);
    if (!deja.count(cle)) {
        BITMAP *b = nouvelle_page();
        std::vector<double> t(101);
        bool juste = true;
        for (double &u : t)
            juste = juste && une_passe(f, chemin, quoi, b, s, &u);
        destroy_bitmap(b);
        deja[cle] = juste ? mediane_de(t) : 0;
    }
    return deja[cle];
}

// Every path's median per scene, for the table printed at the end.
std::map<std::string, std::map<std::string, double>> medianes;

void bench_passe(benchmark::State &state, Passe f, const Scene *s, const char *quoi, int chemin)
{
    BITMAP *b = nouvelle_page();
    std::vector<double> t;
    bool juste = true;
    for (auto _ : state) {
        double u;
        if (!(juste = une_passe(f, chemin, quoi, b, *s, &u)))
            break;
        t.push_back(u);
        state.SetIterationTime(u);
    }
    destroy_bitmap(b);
    if (!juste) {
        state.SkipWithError(fautes.back().c_str());
        return;
    }
    double base = reference(simple, CHEMIN_SIMPLE, "simple", *s);
    double copie = reference(memcpy_page, AUCUN, "memcpy", *s);
    if (base == 0 || copie == 0) {
        state.SkipWithError("a yardstick, the plain sweep or memcpy, did not count as it should");
        return;
    }
    double m = mediane_de(t);
    medianes[s->nom][quoi] = m;
    state.counters["median_us"] = m * 1e6;
    state.counters["x_simple"] = base / m;
    state.counters["x_memcpy"] = m / copie;
}

void bench_particules(benchmark::State &state)
{
    hasard_graine(1);
    BITMAP *b = nouvelle_page();
    int n = 0;
    for (auto _ : state) {
        if (n++ % 500 == 0) {
            state.PauseTiming();
            init_explosion(400, 300);
            clear_bitmap(b);
            state.ResumeTiming();
        }
        bouge_vecteurs(b);
    }
    destroy_bitmap(b);
    state.SetItemsProcessed(state.iterations() * NB_VECTEURS);
}

// The processor, as the kernel names it: the figures mean little without it.
std::string processeur()
{
    std::FILE *f = std::fopen("/proc/cpuinfo", "r");
    std::string nom = "unknown", famille = "?", modele = "?";
    char ligne[512];
    while (f && std::fgets(ligne, sizeof ligne, f)) {
        std::string l = ligne, valeur = l.substr(l.find(':') == std::string::npos ? l.size() : l.find(':') + 1);
        valeur.erase(0, valeur.find_first_not_of(" \t"));
        valeur.erase(valeur.find_last_not_of(" \t\n") + 1);
        if (l.rfind("model name", 0) == 0)
            nom = valeur;
        else if (l.rfind("cpu family", 0) == 0)
            famille = valeur;
        else if (l.rfind("model\t", 0) == 0)
            modele = valeur;
        else if (l == "\n")
            break;  // the first processor is enough
    }
    if (f)
        std::fclose(f);
    return nom + " (family " + famille + ", model " + modele + ")";
}

struct Chemin {
    const char *nom;
    Passe f;
    bool present;
    int chemin;  // the one path of fondu.h its call counts, or AUCUN
};

// One line per page: each path's median and how many times faster than the
// plain sweep it is, ready for docs/performance.md.
void tableau(const Chemin *chemins, int nb)
{
    if (medianes.empty())
        return;
    std::printf("\nFade, one pass, median in microseconds (times faster than the plain sweep)\n");
    std::printf("on %s; the shipped fade runs %s\n\n", processeur().c_str(), nom_chemin(chemin_choisi()));
    std::printf("| page |");
    for (int c = 0; c < nb; c++)
        if (chemins[c].present)
            std::printf(" %s |", chemins[c].nom);
    std::printf("\n|---|");
    for (int c = 0; c < nb; c++)
        if (chemins[c].present)
            std::printf("---|");
    std::printf("\n");
    for (const Scene &s : scenes) {
        auto &m = medianes[s.nom];
        if (m.empty())
            continue;
        auto simple = m.find(nom_chemin(CHEMIN_SIMPLE));
        std::printf("| %s |", s.nom);
        for (int c = 0; c < nb; c++) {
            if (!chemins[c].present)
                continue;
            auto t = m.find(chemins[c].nom);
            if (t == m.end())
                std::printf(" - |");
            else if (simple == m.end() || t == simple)
                std::printf(" %.1f |", t->second * 1e6);
            else
                std::printf(" %.1f (%.1fx) |", t->second * 1e6, simple->second / t->second);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    prepare_scenes();

    // Every path, with the shipped fade beside the plain sweep, the
    // yardstick; memcpy last.
    std::vector<Chemin> chemins;
    for (int c = 0; c < NB_CHEMINS; c++) {
        chemins.push_back({nom_chemin(c), par_chemin[c], chemin_disponible(c), c});
        if (c == CHEMIN_SIMPLE)
            chemins.push_back({"shipped", efface_progressif, true, chemin_choisi()});
    }
    chemins.push_back({"memcpy", memcpy_page, true, AUCUN});
    for (const Scene &s : scenes)
        for (const Chemin &c : chemins)
            if (c.present)
                benchmark::RegisterBenchmark((std::string("fade/") + s.nom + "/" + c.nom).c_str(),
                                             bench_passe, c.f, &s, c.nom, c.chemin)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("particles/bouge_vecteurs", bench_particules)
        ->Unit(benchmark::kMicrosecond);

    int r = mesure(argc, argv);
    for (const std::string &f : fautes)
        std::fprintf(stderr, "bench_fondu: %s\n", f.c_str());
    if (r == 0 && fautes.empty())
        tableau(chemins.data(), int(chemins.size()));
    return fautes.empty() ? r : 1;
}
