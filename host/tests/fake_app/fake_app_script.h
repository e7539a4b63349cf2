// The fake application's scripted calls (see fake_app_control.h for the format).
#pragma once

#include "quillora/codec_value.h"

#include <string>
#include <vector>

namespace quillora::fake_app {

struct ScriptStep {
    std::string trigger; // "frame" or the host's method name after "after:"
    bool afterFrame = false;
    std::string channel;
    std::string method;
    codec::Value argument;
};

// Steps that cannot be read are skipped.
std::vector<ScriptStep> parseScript(const std::string &text);

} // namespace quillora::fake_app
