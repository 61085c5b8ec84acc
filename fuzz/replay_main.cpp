// Runs a fuzz target over stored inputs (files or folders of files) as a plain
// program, so the normal test run replays the seed and crash corpora.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

static int RunFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

int main(int argc, char** argv) {
    int failures = 0, count = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat st {};
        if (stat(argv[i], &st) != 0) continue;  // an empty corpus folder may be missing
        if (S_ISDIR(st.st_mode)) {
            if (DIR* d = opendir(argv[i])) {
                while (dirent* e = readdir(d)) {
                    if (e->d_name[0] == '.') continue;
                    failures += RunFile(std::string(argv[i]) + "/" + e->d_name);
                    ++count;
                }
                closedir(d);
            }
        } else {
            failures += RunFile(argv[i]);
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return failures ? 1 : 0;
}
