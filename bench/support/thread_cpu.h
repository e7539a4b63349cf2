#pragma once
// The calling thread's own CPU time, for benchmarks that tell the work done on a thread from the
// time it spent waiting for a core.

#include <ctime>

namespace quillora::bench {

// The calling thread's CPU time in milliseconds.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace quillora::bench
