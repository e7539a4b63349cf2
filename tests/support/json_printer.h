#pragma once
// How a failed expectation shows a JSON value: its text. Every test sees this declaration (it is
// in the tests' precompiled header), so GoogleTest's generic printers, which would walk a value
// as a container of values, are never instantiated for JSON; the one definition lives in the
// test support library.

#include <nlohmann/json_fwd.hpp>

#include <iosfwd>

namespace nlohmann {

void PrintTo(const ordered_json &value, std::ostream *out);
void PrintTo(const json &value, std::ostream *out);

} // namespace nlohmann
