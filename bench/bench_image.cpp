// Whole frames in the real window: the demo's loop body (burst on Enter,
// particles, fade, copy to the window) against frames that only copy the
// page to the window. Run it on an X display; the script runs it under Xvfb
// on a 24-bit and an 8-bit screen.
//
// Counters: medians of each kind of frame in microseconds and frames per
// second, and x_blit, the loop body's median over the blit's. The median
// flatters: every so often a frame stalls (the X server catching up, or the
// machine busy elsewhere), and a user sees those stalls too. So the loop
// body is also run back to back, as the demo runs it, and fps_wall is
// frames over wall time.
#include <chrono>
#include <cstdio>
#include <vector>

#include <allegro.h>

#include "effet_allegro.h"

#include "banc.h"
#include "effect/pages.h"

namespace {

BITMAP *page;

// The body of main's loop: the headless frame, then the copy to the window.
void tour()
{
    image(page, key[KEY_ENTER] != 0);
    blit(page, screen, 0, 0, 0, 0, 800, 600);
}

void copie()
{
    blit(page, screen, 0, 0, 0, 0, 800, 600);
}

double temps(void (*f)())
{
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Frames of each kind in turn, so that both see the same X server and the
// same machine; the window's copy is the yardstick.
void bench(benchmark::State &state)
{
    std::vector<double> boucle, seule;
    for (auto _ : state) {
        seule.push_back(temps(copie));
        boucle.push_back(temps(tour));
        state.SetIterationTime(boucle.back());
    }
    double b = mediane_de(boucle), c = mediane_de(seule);
    state.counters["frame_us"] = b * 1e6;
    state.counters["blit_us"] = c * 1e6;
    state.counters["fps"] = 1 / b;
    state.counters["fps_blit"] = 1 / c;
    state.counters["x_blit"] = b / c;
}

void suite(benchmark::State &state)
{
    long images = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tour();
        images++;
    }
    double mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["fps_wall"] = images / mur;
}

}  // namespace

int main(int argc, char **argv)
{
    if (allegro_init() != 0 || install_keyboard() != 0 ||
        set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) != 0) {
        fprintf(stderr, "no window: %s\n", allegro_error);
        return 1;
    }
    // The palette, then a typical page: bench_fondu's after 300 frames of
    // the burst, from which the frames go on.
    page = demarre(20261215);
    scene(SCENE_SIM300, page->line);
    blit(page, screen, 0, 0, 0, 0, 800, 600);
    printf("X screen: %d bits per pixel; fade: %s\n", desktop_color_depth(), nom_chemin(chemin_choisi()));

    benchmark::RegisterBenchmark("frame/loop_body_vs_blit_only", bench)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame/loop_body_back_to_back", suite)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    return mesure(argc, argv);
}
END_OF_MAIN()
