#pragma once
// Loads the call media module (app/call_media/call_media_module.h) from the folder of the
// application's own library, once per process, and makes an engine from it. Only that file is
// ever loaded: no search path, no name from the environment. A module that is missing or does
// not load leaves calls without local media (a warning says why), as an engine of none does.

#include "app/call_media/call_media_module.h"

#include <memory>

namespace quillora {

std::unique_ptr<MediaEngine> loadCallMediaEngine(MediaHardware &hardware, CallMediaEngineKind kind);

} // namespace quillora
