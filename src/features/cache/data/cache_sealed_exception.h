#pragma once
// The failure of guarded cache work while the cache is sealed for an update.

#include <stdexcept>

namespace quillora {

class CacheSealedException : public std::runtime_error {
public:
    CacheSealedException() : std::runtime_error("the cache is closed while the app stops") {}
};

} // namespace quillora
