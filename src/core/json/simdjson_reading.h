#pragma once
// Reading JSON text through simdjson where a hot path reads much of it (history pages): its
// parser validates a whole document many times faster than building the object tree, and the
// values it gives read as the values parseJson would give for the same text.

#include "core/json/json.h"

#include <string_view>

namespace simdjson::dom {
class element;
} // namespace simdjson::dom

namespace quillora {

// The value parseJson reads from the element's text: the same types (integers without a sign
// are unsigned, with one signed; numbers with a fraction or an exponent are reals), and for a
// key that an object repeats, the last value at the first key's place.
Json jsonFromElement(const simdjson::dom::element &element);

// The element's compact text, which parseJson reads as jsonFromElement gives it.
std::string compactTextOf(const simdjson::dom::element &element);

// Whether `text` may hold the number -0, which parseJson reads as a signed integer and simdjson
// as an unsigned one: a "-0" outside strings that no digit, point or exponent follows.
bool mayHoldNegativeZero(std::string_view text);

} // namespace quillora
