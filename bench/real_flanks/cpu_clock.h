#pragma once
// CPU time of the calling thread: what one core spends, honest on a shared machine.
#include <ctime>

namespace tavrin::bench {

inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace tavrin::bench
