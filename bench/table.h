// The result table every benchmark program prints: one row per measure, with
// the baseline it is compared against in the same run, the ratio, the goal
// and whether it is met.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace benchtable {

struct Row {
    std::string measure;
    double measureValue;  // seconds, or bytes for a memory row
    std::string baseline;
    double baselineValue;
    // Faster: the goal is a speed at least `goal` times the baseline's
    // (ratio = baseline time / measure time). Otherwise it is a cost at most
    // `goal` times the baseline's (ratio = measure / baseline).
    bool faster;
    double goal;
    bool bytes = false;  // the values are bytes, not seconds
    double ratio = 0;    // when set, used instead of the ratio of the values
};

inline double ratioOf(const Row& r)
{
    if (r.ratio != 0)
        return r.ratio;
    return r.faster ? r.baselineValue / r.measureValue : r.measureValue / r.baselineValue;
}

inline bool passes(const Row& r)
{
    const double x = ratioOf(r);
    return r.faster ? x >= r.goal : x <= r.goal;
}

inline std::string value(double v, bool bytes)
{
    char buf[32];
    if (bytes)
        std::snprintf(buf, sizeof buf, "%.1f MB", v / (1024.0 * 1024.0));
    else if (v >= 1)
        std::snprintf(buf, sizeof buf, "%.3f s", v);
    else
        std::snprintf(buf, sizeof buf, "%.2f ms", v * 1e3);
    return buf;
}

// Prints the rows under a header; returns how many miss their goal.
inline int print(const std::vector<Row>& rows, bool header = true)
{
    if (header)
        std::printf("%-34s %10s  %-30s %10s  %7s  %-14s %s\n", "measure", "value", "baseline", "value",
                    "ratio", "goal", "result");
    int misses = 0;
    for (const Row& r : rows) {
        char goal[32];
        std::snprintf(goal, sizeof goal, r.faster ? "speed >= %.2fx" : "cost <= %.2fx", r.goal);
        const bool ok = passes(r);
        misses += !ok;
        std::printf("%-34s %10s  %-30s %10s  %6.2fx  %-14s %s\n", r.measure.c_str(),
                    value(r.measureValue, r.bytes).c_str(), r.baseline.c_str(),
                    value(r.baselineValue, r.bytes).c_str(), ratioOf(r), goal, ok ? "PASS" : "MISS");
    }
    std::fflush(stdout);
    return misses;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace benchtable
