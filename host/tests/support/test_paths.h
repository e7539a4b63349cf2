// Where the cross-built programs of the host are (all beside the test executables).
#pragma once

#include <string>

namespace quillora::host::testing {

// The folder of the running test executable.
std::wstring BinaryFolder();

} // namespace quillora::host::testing
