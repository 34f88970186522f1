// feu-film's speed: a run of 300 frames from the start (the burst and its
// fall, the usual length), simulated only, then simulated and encoded into
// a GIF thrown away (/dev/null), at scale 1 and 2.
//
// Counters: fps is frames per second of the whole run; share_simulation is
// the simulated-only time over the time with encoding, medians in the same
// run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "banc.h"
#include "effect/simulation.h"
#include "film/gif.h"

namespace {

const int IMAGES = 300;
double seule = 0;  // the median without encoding, once measured

// echelle 0: no encoding at all.
void bench_rendu(benchmark::State &state, int echelle)
{
    int nul = open("/dev/null", O_WRONLY);
    std::vector<unsigned char> octets(800 * 600);
    unsigned char *lignes[600];
    for (int i = 0; i < 600; i++)
        lignes[i] = &octets[i * 800];
    std::vector<double> temps;
    for (auto _ : state) {
        auto debut = std::chrono::steady_clock::now();
        COULEUR couleurs[256];
        demarre(1765000000, lignes, couleurs);
        GIF_FILM film;
        if (echelle && !gif_ouvre(&film, nul, couleurs, echelle))
            state.SkipWithError(gif_erreur(&film));
        for (int k = 1; k <= IMAGES; k++) {
            image(lignes, false);
            if (echelle)
                gif_image(&film, lignes, 2);
        }
        if (echelle)
            gif_ferme(&film);
        benchmark::DoNotOptimize(lignes[300][400]);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        state.SetIterationTime(s);
        temps.push_back(s);
    }
    close(nul);
    double m = mediane_de(temps);
    state.counters["fps"] = IMAGES / m;
    if (!echelle)
        seule = m;
    else if (seule > 0)
        state.counters["share_simulation"] = seule / m;
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("film/simulation_only", bench_rendu, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("film/encoded_scale1", bench_rendu, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("film/encoded_scale2", bench_rendu, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
    return mesure(argc, argv);
}
