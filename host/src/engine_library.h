// The application library's engine functions, loaded at run time from the project folder.
#pragma once

#include "engine_functions.h"

#include <string>

namespace quillora::host {

struct EngineLibrary : EngineFunctions {
    // Loads `<projectFolder>\app.dll` (once per process and folder; it stays loaded). Null when the
    // folder is not a full path, or the library is missing, lacks a required function or speaks
    // another interface version.
    static const EngineLibrary *Load(const std::wstring &projectFolder);
};

} // namespace quillora::host
