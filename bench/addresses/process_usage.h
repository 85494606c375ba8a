#pragma once

// What the process has used so far: processor time, resident memory now
// and at its peak (Linux: getrusage and /proc/self/statm).

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace ban {

struct Usage {
    double cpuSeconds = 0; // user and system
    double peakMiB = 0;
};

inline Usage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    Usage result;
    result.cpuSeconds = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                        double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    result.peakMiB = double(u.ru_maxrss) / 1024.0;
    return result;
}

// Resident memory now, in MiB.
inline double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace ban
