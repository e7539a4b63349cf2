// The application the host runs: its folder and its entry arguments.
#pragma once

#include <string>
#include <vector>

namespace quillora::host {

struct Project {
    std::wstring folder;                     // absolute; holds the application library
    std::vector<std::string> entryArguments; // UTF-8
};

} // namespace quillora::host
