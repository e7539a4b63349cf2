#pragma once
// The calls the stand-in updater library recorded in this process, one per line.

#include "standin_updater_control.h"

#include <string>

namespace quillora::host::testing {

inline std::string StandinCalls()
{
    std::string text(standin_updater_calls(nullptr, 0) + 1, '\0');
    standin_updater_calls(text.data(), text.size());
    text.resize(text.size() - 1);
    return text;
}

} // namespace quillora::host::testing
