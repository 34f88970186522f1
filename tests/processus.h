// Child processes for the window tests: every one is started with a known
// environment, waited for with a deadline and ended by its id.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts argv[0] (searched in PATH) with the tests' environment, less the
// names in retirer, plus the "NOM=valeur" entries of ajouter. Its standard
// output and error go to the file sortie, when given.
pid_t lance(const std::vector<std::string> &argv, const std::vector<std::string> &ajouter = {},
            const std::vector<std::string> &retirer = {}, const std::string &sortie = "");

// Waits up to secondes for pid to end. Returns its wait status, or -1 if it
// is still running at the deadline.
int attend(pid_t pid, double secondes);

// Kills pid and reaps it; harmless if it has already been reaped.
void tue(pid_t pid);

// Runs a command to its end within secondes, and returns its exit code
// (-1 if it had to be killed).
int execute(const std::vector<std::string> &argv, const std::vector<std::string> &ajouter = {},
            double secondes = 10);

std::string lit_fichier(const std::string &nom);
