/*
 * Loads the engine library and keeps its resolved function table for the life of the process.
 */
#include "engine_loader.h"

#include <dlfcn.h>

#include <memory>

namespace quillora::engine_host {

const host::EngineFunctions *loadEngineLibrary(const std::string &path, std::string &error)
{
    // Set only after full success, so a failed load can be tried again; once it is set, later
    // calls return it and ignore their path.
    static std::unique_ptr<host::EngineFunctions> loaded;
    if (loaded)
        return loaded.get();
    // RTLD_NOW makes unresolved symbols fail here with a reason, not later in the middle of a
    // call.
    void *library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = ::dlerror();
        error = reason ? reason : "the library cannot be loaded";
        return nullptr;
    }
    auto functions = std::make_unique<host::EngineFunctions>();
    if (!functions->Resolve([library](const char *name) { return ::dlsym(library, name); })) {
        error = "the library lacks the engine interface of version " + std::to_string(QUILLORA_ENGINE_ABI_VERSION);
        return nullptr;
    }
    loaded = std::move(functions);
    return loaded.get();
}

} // namespace quillora::engine_host
