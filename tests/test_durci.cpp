// The demo as built is hardened: read back from the executable itself (and,
// for the one flag that leaves no mark there, from the build's record of
// how each source was compiled).
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> lit(const char *chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

struct Elf {
    std::vector<char> o;
    const Elf64_Ehdr *h() const { return reinterpret_cast<const Elf64_Ehdr *>(o.data()); }
    const Elf64_Phdr *ph(int i) const
    {
        return reinterpret_cast<const Elf64_Phdr *>(o.data() + h()->e_phoff + i * h()->e_phentsize);
    }
    const Elf64_Shdr *sh(int i) const
    {
        return reinterpret_cast<const Elf64_Shdr *>(o.data() + h()->e_shoff + i * h()->e_shentsize);
    }
    const Elf64_Shdr *section(const char *nom) const
    {
        const char *noms = o.data() + sh(h()->e_shstrndx)->sh_offset;
        for (int i = 0; i < h()->e_shnum; i++)
            if (strcmp(noms + sh(i)->sh_name, nom) == 0)
                return sh(i);
        return nullptr;
    }
    std::string contenu(const char *nom) const
    {
        const Elf64_Shdr *s = section(nom);
        return s ? std::string(o.data() + s->sh_offset, s->sh_size) : std::string();
    }
};

class Durci : public testing::Test {
protected:
    Elf e{lit(FEU_EXE)};
    void SetUp() override
    {
        ASSERT_GT(e.o.size(), sizeof(Elf64_Ehdr)) << FEU_EXE;
        ASSERT_EQ(memcmp(e.o.data(), ELFMAG, SELFMAG), 0);
        ASSERT_EQ(e.o[EI_CLASS], ELFCLASS64) << "this reader knows 64-bit executables only";
    }
    uint64_t dynamique(int64_t tag) const
    {
        std::string d = e.contenu(".dynamic");
        for (size_t i = 0; i + sizeof(Elf64_Dyn) <= d.size(); i += sizeof(Elf64_Dyn)) {
            Elf64_Dyn x;
            memcpy(&x, d.data() + i, sizeof x);
            if (x.d_tag == tag)
                return x.d_un.d_val;
        }
        return 0;
    }
};

TEST_F(Durci, PositionIndependentExecutable)
{
    EXPECT_EQ(e.h()->e_type, ET_DYN);
    EXPECT_TRUE(dynamique(DT_FLAGS_1) & DF_1_PIE);
}

TEST_F(Durci, FullRelro)
{
    bool relro = false;
    for (int i = 0; i < e.h()->e_phnum; i++)
        relro |= e.ph(i)->p_type == PT_GNU_RELRO;
    EXPECT_TRUE(relro) << "no read-only segment after relocation";
    EXPECT_TRUE((dynamique(DT_FLAGS) & DF_BIND_NOW) || (dynamique(DT_FLAGS_1) & DF_1_NOW))
        << "symbols bound lazily: the GOT stays writable";
}

TEST_F(Durci, StackProtectorStrong)
{
    std::string noms = e.contenu(".dynstr");
    EXPECT_NE(noms.find(std::string("__stack_chk_fail") + '\0'), std::string::npos);
    // Every compiled unit records its switches; none may lack the strong canaries.
    std::string switches = e.contenu(".GCC.command.line");
    ASSERT_FALSE(switches.empty());
    size_t debut = 0, unites = 0;
    while (debut < switches.size()) {
        std::string ligne = switches.c_str() + debut;
        debut += ligne.size() + 1;
        if (ligne.empty())
            continue;
        unites++;
        EXPECT_NE(ligne.find("-fstack-protector-strong"), std::string::npos) << ligne;
    }
    // One line per distinct set of switches: the program's (-fPIE), the
    // libraries' (-fPIC), and one more per instruction set the fade is
    // built for, which get switches of their own.
    EXPECT_GE(unites, 2u);
#if defined(__x86_64__)
    EXPECT_NE(switches.find("-mavx2 "), std::string::npos) << "the AVX2 fade's unit is not among them";
#endif
}

// -D options are not among the recorded switches, and no libc call of the
// program has a size the compiler can check; so the compile commands tell.
TEST_F(Durci, FortifiedSources)
{
    std::vector<char> j = lit(FEU_COMMANDES);
    std::string json(j.begin(), j.end());
    int sources = 0;
    for (size_t i = json.find('{'); i != std::string::npos; i = json.find('{', i + 1)) {
        std::string commande = json.substr(i, json.find('}', i) - i);
        if (commande.find("/src/") == std::string::npos)
            continue;
        sources++;
        EXPECT_NE(commande.find("-D_FORTIFY_SOURCE=2"), std::string::npos) << commande;
    }
    EXPECT_GE(sources, 5);
}

// The libraries an executable names for the loader: the DT_NEEDED entries.
std::vector<std::string> besoins(const char *chemin)
{
    Elf e{lit(chemin)};
    std::vector<std::string> noms;
    if (e.o.size() <= sizeof(Elf64_Ehdr) || memcmp(e.o.data(), ELFMAG, SELFMAG) != 0)
        return noms;
    std::string d = e.contenu(".dynamic"), chaines = e.contenu(".dynstr");
    for (size_t i = 0; i + sizeof(Elf64_Dyn) <= d.size(); i += sizeof(Elf64_Dyn)) {
        Elf64_Dyn x;
        memcpy(&x, d.data() + i, sizeof x);
        if (x.d_tag == DT_NEEDED && x.d_un.d_val < chaines.size())
            noms.push_back(chaines.c_str() + x.d_un.d_val);
    }
    return noms;
}

// feu-film runs on the effect alone: a change that links it to Allegro again
// would go unseen, since the library is there on every build machine.
TEST(Liens, EachProgramNeedsOnlyItsOwnLibraries)
{
    struct {
        const char *programme, *bibliotheque;
        bool lie;
    } cas[] = {
        {FEU_EXE, "liballeg.so", true},
        {FEU_EXE, "libX11.so", true},
        {FEU_FILM, "liballeg.so", false},
        {FEU_FILM, "libX11.so", false},
        {FEU_FILM, "libgif.so", true},
    };
    for (const auto &c : cas) {
        std::vector<std::string> noms = besoins(c.programme);
        ASSERT_FALSE(noms.empty()) << c.programme << " names no library: not a dynamic executable";
        bool trouve = false;
        for (const std::string &n : noms)
            trouve |= n.rfind(c.bibliotheque, 0) == 0;
        EXPECT_EQ(trouve, c.lie) << c.programme << (c.lie ? " does not link " : " links ") << c.bibliotheque;
    }
}

}  // namespace
