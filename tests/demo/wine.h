// Wine for the tests and the benchmark: a prefix of their own in a folder
// of their own, its server kept running while they need it, and nothing of
// it left afterwards, process or file. Their X server is ecran.h's.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct Vin {
    std::string dossier;    // prefix/, Wine's temporary files, the logs
    std::string affichage;  // the X display, or empty for none
    pid_t serveur = 0;      // wineserver, a child of ours
    bool pret = false;      // the prefix is made
    int maitre = -1;        // a terminal for the programs: its two ends
    int terminal = -1;
};

// Makes the folder (under /tmp). Returns why it cannot, or "".
std::string vin_dossier(Vin &v);

// Wine's settings for every program: the folder's prefix, no Mono or Gecko
// to ask for, no menu entries in $HOME, Wine's own chatter off, Direct3D
// through GDI (four times as fast as OpenGL on Xvfb) unless rendu names
// another, the server's socket in the folder, and the display if any.
std::vector<std::string> vin_env(const Vin &v, const std::string &rendu = "gdi");

// Opens the terminal the programs are started from (their input): under
// Wine that is their console. A window program given none has no console
// at all, and Wine then drops SIGINT instead of bringing it as the
// console's Ctrl-C. Kept until vin_arrete. Returns false if it cannot.
bool vin_terminal(Vin &v);

// Starts the server, kept running until vin_arrete, and makes the prefix
// the first time (about 20 s). Returns why it cannot, in Wine's words, or "".
std::string vin_demarre(Vin &v);

// Ends every Wine process of the prefix, the server last, and reaps the
// server. Returns what went wrong, or "".
std::string vin_arrete(Vin &v);

// Processes of this prefix, Wine's own included: "pid command" each.
std::vector<std::string> vin_restes(const Vin &v);

// Kills whatever is left of the prefix, by process id: for an exit
// without the tear-down.
void vin_acheve(const Vin &v);
