// Outside programs as test oracles: runs a shell command with given bytes on its standard input
// and returns its standard output and exit status.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct OracleResult
{
    int status = -1;
    std::string out;
};

inline std::string TempPath(const std::string& stem)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/sirelo_" + stem + "_" + std::to_string(getpid());
}

inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline OracleResult RunOracle(const std::string& command, const std::string& input = {})
{
    static int serial = 0;
    const std::string tag = std::to_string(++serial);
    const std::string in = TempPath("oracle_in" + tag), out = TempPath("oracle_out" + tag);
    WriteFileBytes(in, input);
    const std::string full = "(" + command + ") < '" + in + "' > '" + out + "'";
    const int raw = std::system(full.c_str());
    OracleResult r;
    r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFileBytes(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return r;
}

inline std::string RandomBytes(std::mt19937& rng, size_t n)
{
    std::string s(n, '\0');
    for (char& c : s) c = char(rng() & 0xFF);
    return s;
}

// Bytes that compress: words from a small vocabulary with random separators.
inline std::string TextLikeBytes(std::mt19937& rng, size_t n)
{
    static const char* words[] = {"pitch ", "voice ", "stream ", "zlib ", "delay\n", "reverb ", "gain, ", "0.25 "};
    std::string s;
    while (s.size() < n) s += words[rng() % 8];
    s.resize(n);
    return s;
}
