// Runs a Python 3 script (with numpy and scipy, which scripts/install-deps provides) as an
// independent oracle: the script reads `input` on stdin; its stdout comes back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

struct PythonResult
{
    int status = -1;
    std::string out;
};

inline PythonResult RunPython(const std::string& script, const std::string& input = {})
{
    static int serial = 0;
    const char* dir = std::getenv("TMPDIR");
    const std::string stem = std::string(dir && *dir ? dir : "/tmp") + "/sirelo_dsp_" + std::to_string(getpid()) + "_" +
                             std::to_string(++serial);
    const std::string py = stem + ".py", in = stem + ".in", out = stem + ".out";
    std::ofstream(py) << script;
    std::ofstream(in) << input;
    // The distribution's interpreter, which has the distribution's numpy and scipy, even where
    // another python3 comes first on the path.
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" + py + "' < '" + in + "' > '" + out + "'";
    const int raw = std::system(command.c_str());
    PythonResult r;
    r.status = raw == -1 ? -1 : WEXITSTATUS(raw);
    std::ifstream o(out);
    r.out.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
    std::remove(py.c_str());
    std::remove(in.c_str());
    std::remove(out.c_str());
    return r;
}

// Whitespace-separated numbers of one output line each.
inline std::vector<std::vector<double>> ParseRows(const std::string& text)
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::vector<double> row;
        double v;
        while (fields >> v)
            row.push_back(v);
        if (!row.empty())
            rows.push_back(row);
    }
    return rows;
}
