/*
 * Starts children by fork and exec, then polls, signals and reaps them by pid. A pid from lance
 * goes to attend for a plain wait with a deadline, or to arrete, which sends SIGTERM first; both
 * give back a raw wait status, and execute turns one into an exit code. A deadline missed in
 * attend leaves the child running and unreaped, so its caller has to follow with tue, as arrete
 * and execute do.
 */
#include "processus.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static std::string nom_de(const std::string &variable)
{
    return variable.substr(0, variable.find('='));
}

pid_t lance(const std::vector<std::string> &argv, const std::vector<std::string> &ajouter,
            const std::vector<std::string> &retirer, const std::string &sortie, int terminal)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        std::string nom = nom_de(*e);
        bool garde = true;
        for (const std::string &r : retirer)
            garde = garde && r != nom;
        // An inherited variable that ajouter also names is dropped here, so the child sees one
        // entry for it, the new one, and not two of the same name.
        for (const std::string &a : ajouter)
            garde = garde && nom_de(a) != nom;
        if (garde)
            env.push_back(*e);
    }
    env.insert(env.end(), ajouter.begin(), ajouter.end());

    // These arrays point into the strings of argv and env, so env must be complete before cenv is
    // filled: a later push could move its strings.
    std::vector<char *> cargv, cenv;
    for (const std::string &a : argv)
        cargv.push_back(const_cast<char *>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string &e : env)
        cenv.push_back(const_cast<char *>(e.c_str()));
    cenv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // Dies with the test, even if the test itself is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Signals as a terminal gives them: nothing ignored, nothing held.
        for (int s : {SIGINT, SIGTERM, SIGQUIT, SIGHUP})
            signal(s, SIG_DFL);
        sigset_t aucun;
        sigemptyset(&aucun);
        sigprocmask(SIG_SETMASK, &aucun, nullptr);
        if (!sortie.empty()) {
            int fd = open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        dup2(terminal >= 0 ? terminal : open("/dev/null", O_RDONLY), 0);
        execvpe(cargv[0], cargv.data(), cenv.data());
        // Reached only when the exec fails; _exit leaves without running the test process's exit
        // handlers or flushing its copied buffers.
        _exit(127);
    }
    return pid;
}

int attend(pid_t pid, std::chrono::milliseconds delai)
{
    int statut = 0;
    bool fini = jusqua(delai, [&] {
        pid_t r;
        while ((r = waitpid(pid, &statut, WNOHANG)) < 0 && errno == EINTR)
            ;
        return r == pid;
    });
    return fini ? statut : -1;
}

void tue(pid_t pid)
{
    // To kill(), 0 means the caller's whole group and -1 every process it may signal.
    if (pid <= 0)
        return;
    if (kill(pid, SIGKILL) == 0)
        waitpid(pid, nullptr, 0);
}

int arrete(pid_t pid, std::chrono::milliseconds delai)
{
    if (pid <= 0 || kill(pid, SIGTERM) != 0)
        return -1;
    int statut = attend(pid, delai);
    if (statut == -1)
        tue(pid);
    return statut;
}

int execute(const std::vector<std::string> &argv, const std::vector<std::string> &ajouter,
            std::chrono::milliseconds delai)
{
    pid_t pid = lance(argv, ajouter);
    int statut = attend(pid, delai);
    if (statut == -1) {
        tue(pid);
        return -1;
    }
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

std::string lit_fichier(const std::string &nom)
{
    std::ifstream f(nom, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::optional<unsigned long long> signaux(pid_t pid, const std::string &champ)
{
    std::istringstream status(lit_fichier("/proc/" + std::to_string(pid) + "/status"));
    std::string ligne;
    // The mask is hexadecimal after a tab, which stoull skips: 4002 has bits 1 and 14 set, signals
    // 2 (SIGINT) and 15 (SIGTERM).
    while (std::getline(status, ligne))
        if (ligne.rfind(champ + ":", 0) == 0)
            return std::stoull(ligne.substr(champ.size() + 1), nullptr, 16);
    return std::nullopt;
}
