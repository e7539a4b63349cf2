#pragma once
// Start-up work kept off the UI thread's way to the first frame.

#include <thread>

namespace quillora {

// Registers the bundled fonts on a helper thread while the UI thread builds the root and the
// engine: parsing them is several milliseconds of the start. The theme registers them only
// once, so its own call, when the engine first makes it, waits for this one. The destructor
// waits too, for a run that ends before the theme is made.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

private:
    std::thread m_fonts;
};

// Hands the heap memory that start-up has freed (compiled documents, decoding and parsing
// buffers) back to the system, on a pool thread: the allocator keeps it otherwise. Does nothing
// where the allocator cannot.
void releaseStartupHeap();

} // namespace quillora
