// Child processes for the window tests: every one is started with a known
// environment, waited for with a deadline and ended by its id.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <sys/types.h>
#include <vector>

// Starts argv[0] (searched in PATH) with the tests' environment, less the
// names in retirer, plus the "NOM=valeur" entries of ajouter. Its standard
// output and error go to the file sortie, when given; its input is
// /dev/null, or the terminal whose descriptor is terminal, when given.
pid_t lance(const std::vector<std::string> &argv, const std::vector<std::string> &ajouter = {},
            const std::vector<std::string> &retirer = {}, const std::string &sortie = "", int terminal = -1);

// Waits up to delai for pid to end. Returns its wait status, or -1 if it
// is still running at the deadline.
int attend(pid_t pid, std::chrono::milliseconds delai);

// Kills pid and reaps it; harmless if it has already been reaped.
void tue(pid_t pid);

// Asks pid to end (SIGTERM), so that a server can remove its socket, and
// reaps it; kills it if it is still there after delai. Returns its wait
// status, or -1 if it had to be killed.
int arrete(pid_t pid, std::chrono::milliseconds delai = std::chrono::seconds(5));

// Runs a command to its end within delai, and returns its exit code
// (-1 if it had to be killed).
int execute(const std::vector<std::string> &argv, const std::vector<std::string> &ajouter = {},
            std::chrono::milliseconds delai = std::chrono::seconds(10));

std::string lit_fichier(const std::string &nom);

// A signal mask of pid as the kernel shows it, champ being "SigIgn" (the
// signals ignored), "SigCgt" (caught by a handler), "SigBlk"... Signal s is
// bit s - 1. Empty when pid or the line cannot be read.
std::optional<unsigned long long> signaux(pid_t pid, const std::string &champ);

// Tries condition every 10 ms until it holds (true) or delai has passed (false).
template <class Condition>
bool jusqua(std::chrono::milliseconds delai, Condition condition)
{
    auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > fin)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
