// The main of a fuzz target's replay program: feeds the target an empty input, then every file
// named on the command line once (a folder: every file below it, in name order). Each input is
// handed over in a block of exactly its size, so that the sanitizers see any read past it. It
// fails when it finds no input at all, so that a lost seed folder cannot pass unnoticed; a
// finding ends the program as it would end the fuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
std::vector<std::filesystem::path> Inputs(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path named(argv[i]);
        if (fs::is_directory(named))
        {
            std::vector<fs::path> found;
            for (const auto& entry : fs::recursive_directory_iterator(named))
                if (entry.is_regular_file()) found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        }
        else if (fs::is_regular_file(named))
            files.push_back(named);
        else
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
    }
    return files;
}

void Replay(const std::vector<char>& bytes)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
}
}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    const std::vector<std::filesystem::path> files = Inputs(argc, argv);
    if (files.empty())
    {
        std::fprintf(stderr, "usage: %s <seed file or folder>...: no inputs found\n", argv[0]);
        return 1;
    }
    Replay({});
    for (const auto& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
        std::fflush(stdout);
        Replay(bytes);
    }
    std::printf("replayed %zu inputs\n", files.size());
    return 0;
}
