#pragma once
// The calling thread's CPU time, for per-frame figures that hold whatever else the machine runs.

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
