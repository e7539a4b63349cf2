// What a plug-in gets when it registers with the engine: the channels to the application and a
// first look at the main window's messages.
#pragma once

#include "binary_messenger.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace quillora::host {

class PluginRegistrar {
public:
    // Returns a result when the plug-in handled the message.
    using WindowProcDelegate = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    virtual ~PluginRegistrar() = default;
    virtual BinaryMessenger &messenger() = 0;
    virtual void AddWindowProcDelegate(WindowProcDelegate delegate) = 0;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    virtual PluginRegistrar &GetRegistrarForPlugin(const std::string &registrationName) = 0;
};

} // namespace quillora::host
