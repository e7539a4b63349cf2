#pragma once
// Start-up work kept off the UI thread's way to the first frame.

#include <thread>

namespace quillora {

// Registers the bundled fonts on a helper thread while the UI thread builds the root: parsing
// them is several milliseconds of the start. The theme registers them only once, so its own
// call waits for this one; the destructor waits too, for a run that ends early.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

    // Returns once the fonts are registered: before anything lays out text, since a face asked
    // for before its registration resolves to another one.
    void waitForFonts();

private:
    std::thread m_fonts;
};

// Hands the heap memory that start-up has freed (compiled documents, decoding and parsing
// buffers) back to the system, on a pool thread: the allocator keeps it otherwise. Does nothing
// where the allocator cannot.
void releaseStartupHeap();

} // namespace quillora
