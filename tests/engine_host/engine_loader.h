#pragma once
// The application library's engine functions, loaded at run time with dlopen and resolved
// through the interface's function types alone, as the Windows host loads data/app.dll.

#include "engine_functions.h"

#include <string>

namespace quillora::engine_host {

// Null, with the reason in `error`, when the library cannot be loaded, lacks a required
// function or speaks another interface version. The library stays loaded.
const host::EngineFunctions *loadEngineLibrary(const std::string &path, std::string &error);

} // namespace quillora::engine_host
