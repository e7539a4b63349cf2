// Registers the plug-ins with the engine, once, before the host opens its own channels.
#pragma once

#include "plugin_registrar.h"

#include <array>

namespace quillora::host {

struct PluginEntry {
    const char *registrationName;
    void (*registerWith)(PluginRegistrar &registrar);
};

// In registration order.
const std::array<PluginEntry, 13> &Plugins();

void RegisterPlugins(PluginRegistry &engine);

} // namespace quillora::host
