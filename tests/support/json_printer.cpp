/*
 * Writes either JSON type as dump()'s compact one-line text; invalid UTF-8 makes it throw.
 */
#include "json_printer.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace nlohmann {

void PrintTo(const ordered_json &value, std::ostream *out)
{
    *out << value.dump();
}

void PrintTo(const json &value, std::ostream *out)
{
    *out << value.dump();
}

} // namespace nlohmann
