/*
 * Gives its callers a Wine of their own and takes it down again, all through one Vin. vin_dossier
 * comes first, since the prefix, the logs and the server's socket lie in its folder; vin_demarre
 * then waits for the server before it runs a first program. vin_arrete ends the server, and
 * leftover processes are found by the WINEPREFIX in their environment, not by parentage.
 */
#include "wine.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "processus.h"

using namespace std::chrono_literals;

static std::string prefixe(const Vin &v)
{
    return v.dossier + "/prefixe";
}

std::string vin_dossier(Vin &v)
{
    // mkdtemp writes the final name over the Xs, so this must be an array it can change.
    char modele[] = "/tmp/feu-wine-XXXXXX";
    if (!mkdtemp(modele))
        return "no folder for Wine";
    v.dossier = modele;
    std::filesystem::create_directories(prefixe(v));
    // Debian's Wine puts its server's socket under TMPDIR.
    std::filesystem::create_directories(v.dossier + "/tmp");
    return "";
}

std::vector<std::string> vin_env(const Vin &v, const std::string &rendu)
{
    // vin_restes looks for this first entry, letter for letter, to know the prefix's processes.
    std::vector<std::string> env = {"WINEPREFIX=" + prefixe(v),
                                    "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
                                    "WINEDEBUG=-all", "WINE_D3D_CONFIG=renderer=" + rendu,
                                    "TMPDIR=" + v.dossier + "/tmp"};
    if (!v.affichage.empty())
        env.push_back("DISPLAY=" + v.affichage);
    return env;
}

bool vin_terminal(Vin &v)
{
    if (v.terminal >= 0)
        return true;
    v.maitre = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (v.maitre < 0 || grantpt(v.maitre) != 0 || unlockpt(v.maitre) != 0)
        return false;
    v.terminal = open(ptsname(v.maitre), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return v.terminal >= 0;
}

static void ferme_terminal(Vin &v)
{
    for (int *fd : {&v.terminal, &v.maitre})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

// The server's socket, which Debian's Wine makes in a folder of its own
// below TMPDIR: once it is there, a program connects to this server
// rather than start one of its own.
static bool prise(const Vin &v)
{
    std::error_code e;
    // With the error code, a folder that cannot be read ends the search as not found instead of
    // throwing.
    for (std::filesystem::recursive_directory_iterator i(v.dossier + "/tmp", e), fin; !e && i != fin; i.increment(e))
        if (i->path().filename() == "socket" && i->is_socket(e))
            return true;
    return false;
}

std::string vin_demarre(Vin &v)
{
    for (const char *p : {FEU_WINE64, FEU_WINESERVER})
        if (access(p, X_OK) != 0)
            return std::string(p) + " is missing: Wine is not installed (apt-get install wine64)";
    std::string journal = v.dossier + "/wineserver";
    v.serveur = lance({FEU_WINESERVER, "--foreground", "--persistent"}, vin_env(v), {}, journal);
    int statut = -1;
    // A status of -1 means still running. The wait ends early if the server exits, and even an
    // exit status of 0 is then a failure, as the server has to stay.
    if (!jusqua(20s, [&] { return prise(v) || (statut = attend(v.serveur, 0ms)) != -1; }) || statut != -1) {
        if (statut == -1)
            tue(v.serveur);
        v.serveur = 0;
        return "wineserver did not start. It said:\n" + lit_fichier(journal);
    }
    // pret outlives vin_arrete, so a later start with the same Vin reuses the prefix.
    if (v.pret)
        return "";
    std::string sortie = v.dossier + "/wineboot";
    pid_t boot = lance({FEU_WINE64, "wineboot", "--init"}, vin_env(v), {}, sortie);
    statut = attend(boot, 180s);
    if (statut == -1)
        tue(boot);
    // statut is the raw wait status: an exit code of 1 is reported as 256.
    if (statut == -1 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
        return "Wine could not make its prefix (wineboot: " +
               (statut == -1 ? std::string("still running after 180 s") : "wait status " + std::to_string(statut)) +
               "). It said:\n" + lit_fichier(sortie);
    v.pret = true;
    return "";
}

std::string vin_arrete(Vin &v)
{
    // Comes before the early return, so that the terminal is closed even with no server.
    ferme_terminal(v);
    if (!v.serveur)
        return "";
    std::string r;
    if (execute({FEU_WINESERVER, "--kill"}, vin_env(v), 20s) != 0)
        r += "wineserver --kill failed. ";
    int statut = attend(v.serveur, 20s);
    if (statut == -1) {
        r += "wineserver still running 20 s after it was told to end. ";
        tue(v.serveur);
    }
    v.serveur = 0;
    std::vector<std::string> restes = vin_restes(v);
    for (const std::string &p : restes)
        r += "left behind: " + p + ". ";
    return r;
}

std::vector<std::string> vin_restes(const Vin &v)
{
    std::vector<std::string> trouves;
    if (v.dossier.empty())
        return trouves;
    std::string cherche = "WINEPREFIX=" + prefixe(v);
    for (const auto &e : std::filesystem::directory_iterator("/proc")) {
        std::string nom = e.path().filename();
        if (nom.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // An environ that cannot be read gives an empty string, which matches nothing.
        std::ifstream f(e.path() / "environ", std::ios::binary);
        std::string env((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        size_t p = env.find(cherche);
        // Entries end in a NUL, so the match must fill a whole one: a prefix ending in /prefixe2
        // does not count for /prefixe. c_str() then cuts the command line at its first NUL, which
        // leaves the program without its arguments.
        if (p != std::string::npos && (p == 0 || env[p - 1] == '\0') &&
            (p + cherche.size() == env.size() || env[p + cherche.size()] == '\0'))
            trouves.push_back(nom + " " + lit_fichier(e.path() / "cmdline").c_str());
    }
    return trouves;
}

void vin_acheve(const Vin &v)
{
    // stoi stops at the space after the process id: "1234 wine" gives 1234.
    for (const std::string &r : vin_restes(v))
        kill(std::stoi(r), SIGKILL);
}
