#pragma once

// Small measuring helpers shared by the sound benchmarks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace liedolo::bench {

using Clock = std::chrono::steady_clock;

// The median of the runs; not a number when there were none.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? std::nan("") : v[v.size() / 2];
}

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A figure in KiB from one of the kernel's memory reports of this process.
inline long memoryFigureKb(const char *report, const std::string &field)
{
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return 0;
}

// Resident memory of this process, in KiB.
inline long residentKb() { return memoryFigureKb("/proc/self/status", "VmRSS:"); }

// Proportional memory (PSS), in KiB: what is shared with other processes
// counted in part, as much as falls to this one.
inline long proportionalKb() { return memoryFigureKb("/proc/self/smaps_rollup", "Pss:"); }

} // namespace liedolo::bench
