// Frames per second of the whole demo under Wine, with each of Wine's
// Direct3D renderers, beside the Linux build on the same Xvfb (24-bit,
// 1024x768: the Windows window and its frame need more than 800x600).
// Both are the test builds with their hooks, which only watch: each is
// stopped after frame 100, then timed from the moment it is let go to the
// moment it stops again after frame 100 + FRAMES. Start-up is not counted.
// Run by scripts/mesure_windows.sh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "ecran.h"
#include "processus.h"
#include "wine.h"

namespace {

using namespace std::chrono_literals;

const int FRAMES = 2000;
const std::string FIGE = "FEU_CALE_FIGE=100," + std::to_string(100 + FRAMES);

Vin vin;
std::string affichage;

std::string processeur()
{
    std::ifstream f("/proc/cpuinfo");
    std::string l, nom = "unknown", famille = "?", modele = "?";
    auto valeur = [&] {
        std::string v = l.substr(l.find(':') + 1);
        v.erase(0, v.find_first_not_of(" \t"));
        return v;
    };
    while (std::getline(f, l) && !l.empty()) {
        if (l.rfind("model name", 0) == 0)
            nom = valeur();
        else if (l.rfind("cpu family", 0) == 0)
            famille = valeur();
        else if (l.rfind("model\t", 0) == 0)
            modele = valeur();
    }
    return nom + " (family " + famille + ", model " + modele + ")";
}

bool attend_ligne(const std::string &journal, const std::string &ligne, std::chrono::seconds delai)
{
    return jusqua(delai, [&] { return lit_fichier(journal).find(ligne + "\n") != std::string::npos; });
}

// One timed run. lance_prog starts the program with the hooks' settings;
// reprend lets it go on; the program is ended afterwards by fin.
template <class Lance, class Reprend>
void mesure(benchmark::State &state, const std::string &dossier, Lance lance_prog, Reprend reprend,
            int signal_fin)
{
    for (auto _ : state) {
        std::filesystem::remove_all(dossier);
        std::filesystem::create_directories(dossier);
        std::string journal = dossier + "/journal";
        pid_t p = lance_prog();
        if (!attend_ligne(journal, "fige 100", 60s)) {
            tue(p);
            state.SkipWithError(("it did not reach frame 100; it said: " + lit_fichier(dossier + "/sortie")).c_str());
            return;
        }
        auto t0 = std::chrono::steady_clock::now();
        reprend(p);
        bool fini = jusqua(120s, [&] {
            return lit_fichier(journal).find("fige " + std::to_string(100 + FRAMES) + "\n") != std::string::npos;
        });
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        kill(p, signal_fin);
        reprend(p);
        if (attend(p, 10s) == -1)
            tue(p);
        if (!fini) {
            state.SkipWithError("it did not reach the last frame within 120 s");
            return;
        }
        state.SetIterationTime(s);
        state.counters["fps"] = FRAMES / s;
    }
}

void linux_natif(benchmark::State &state)
{
    std::string dossier = vin.dossier + "/linux";
    mesure(
        state, dossier,
        [&] {
            return lance({FEU_EXE},
                         {"DISPLAY=" + affichage, std::string("LD_PRELOAD=") + FEU_CALE, FIGE,
                          "FEU_CALE_JOURNAL=" + dossier + "/journal"},
                         {}, dossier + "/sortie");
        },
        [](pid_t p) { kill(p, SIGUSR1); }, SIGTERM);
}

void wine(benchmark::State &state, const std::string &rendu)
{
    std::string dossier = vin.dossier + "/" + rendu;
    mesure(
        state, dossier,
        [&] {
            std::vector<std::string> env = vin_env(vin, rendu);
            env.insert(env.end(), {FIGE, "FEU_CALE_JOURNAL=Z:" + dossier + "/journal",
                                   "FEU_CALE_REPRISE=Z:" + dossier + "/reprise"});
            // From a terminal: its console, which brings SIGINT as Ctrl-C.
            return lance({FEU_WINE64, FEU_ESSAI}, env, {}, dossier + "/sortie", vin.terminal);
        },
        [&](pid_t) { std::ofstream(dossier + "/reprise").put('\n'); }, SIGINT);
}

}  // namespace

int main(int argc, char **argv)
{
    std::string panne = vin_dossier(vin);
    pid_t xvfb = 0;
    if (panne.empty())
        xvfb = xvfb_demarre("1024x768x24", vin.dossier + "/xvfb", affichage, panne);
    if (xvfb) {
        vin.affichage = affichage;
        panne = vin_demarre(vin);
        if (panne.empty() && !vin_terminal(vin))
            panne = "no terminal for the programs";
    }
    if (!panne.empty()) {
        std::fprintf(stderr, "%s\n", panne.c_str());
        vin_arrete(vin);
        arrete(xvfb);
        std::filesystem::remove_all(vin.dossier);
        return 1;
    }
    std::printf("on %s; %d frames from frame 100, Xvfb 1024x768, 24 bits\n\n", processeur().c_str(), FRAMES);

    benchmark::RegisterBenchmark("frames/linux", linux_natif)->UseManualTime()->Unit(benchmark::kMillisecond);
    // OpenGL is Wine's default. Without a Vulkan loader Wine would quietly
    // draw without Direct3D at all: that is not the Vulkan renderer.
    bool vulkan = dlopen("libvulkan.so.1", RTLD_NOW) != nullptr;
    if (!vulkan)
        std::printf("vulkan: not measured, there is no Vulkan loader here (libvulkan1)\n\n");
    for (const char *rendu : {"gdi", "gl", "vulkan"})
        if (vulkan || std::string(rendu) != "vulkan")
            benchmark::RegisterBenchmark((std::string("frames/wine_") + rendu).c_str(),
                                         [rendu](benchmark::State &s) { wine(s, rendu); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    int r = 0;
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        r = 1;
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::string reste = vin_arrete(vin);
    if (!reste.empty()) {
        std::fprintf(stderr, "%s\n", reste.c_str());
        r = 1;
    }
    arrete(xvfb);
    std::filesystem::remove_all(vin.dossier);
    return r;
}
