#pragma once
// The JSON value type, declared only: for headers that name `Json` in declarations (parameters,
// return types, pointers and references). A file that reads or builds JSON includes
// "core/json/json.h", which brings the full type and the reading rules.

#include <nlohmann/json_fwd.hpp>

namespace quillora {

using Json = nlohmann::ordered_json;

} // namespace quillora
