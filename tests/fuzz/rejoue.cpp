// A fuzz target without libFuzzer: each file of each folder given is fed
// to it once, as libFuzzer would, so that the corpus kept in the tree is a
// regression test built by any compiler. A property that fails aborts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n);

int main(int argc, char **argv)
{
    size_t faites = 0;
    for (int i = 1; i < argc; i++) {
        std::vector<std::filesystem::path> fichiers;
        for (const auto &e : std::filesystem::directory_iterator(argv[i]))
            if (e.is_regular_file())
                fichiers.push_back(e.path());
        std::sort(fichiers.begin(), fichiers.end());
        for (const auto &f : fichiers) {
            std::ifstream lu(f, std::ios::binary);
            std::string octets((std::istreambuf_iterator<char>(lu)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput((const uint8_t *)octets.data(), octets.size());
            faites++;
        }
    }
    std::printf("%zu inputs replayed\n", faites);
    // An empty or missing corpus would pass for a replayed one.
    return faites > 0 ? 0 : 1;
}
