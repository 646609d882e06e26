// Replays a libFuzzer harness over files or folders of seeds, for builds
// without libFuzzer: the tests run every harness on its seeds this way.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
int ReplayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read seed %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int failures = 0;
    int replayed = 0;
    // The empty input is always worth a run.
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::path root(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(root, error))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
            {
                if (entry.is_regular_file())
                {
                    failures += ReplayFile(entry.path());
                    ++replayed;
                }
            }
        }
        else
        {
            failures += ReplayFile(root);
            ++replayed;
        }
    }
    std::printf("replayed %d seeds\n", replayed);
    return failures == 0 ? 0 : 1;
}
