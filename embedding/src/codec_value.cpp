/*
 * Stores and compares channel values and renders them as text. A constructor's argument type picks
 * the variant alternative, and that alternative later decides equality, lookup and rendering.
 * Lookups test the alternative through get, so a mismatch gives an empty answer instead of an
 * exception. Rendering calls itself for the contents of lists and maps.
 */
#include "quillora/codec_value.h"

#include <cstdio>
#include <type_traits>

namespace quillora::codec {

namespace {

std::string number(double v)
{
    char text[32];
    // 17 significant digits are enough to tell any two doubles apart; 0.1 shows as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", v);
    std::string s(text);
    // A double that prints like an integer gets ".0", so 1.0 does not look like the integer 1. The
    // "n" in the set leaves "nan" and "inf" without a suffix.
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    return s;
}

template <typename T>
std::string describeItems(const char *tag, const std::vector<T> &items)
{
    std::string s = std::string(tag) + "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            s += ", ";
        // std::to_string would cut a double to six decimals, so doubles go through number().
        if constexpr (std::is_same_v<T, double>)
            s += number(items[i]);
        else
            s += std::to_string(items[i]);
    }
    return s + "]";
}

} // namespace

Value::Value(bool v) : m_storage(v) {}
Value::Value(std::int32_t v) : m_storage(v) {}
Value::Value(std::int64_t v) : m_storage(v) {}
Value::Value(double v) : m_storage(v) {}
Value::Value(std::string v) : m_storage(std::move(v)) {}
// Copies the characters, so the Value does not depend on the viewed buffer afterwards.
Value::Value(std::string_view v) : m_storage(std::string(v)) {}
Value::Value(const char *v) : m_storage(std::string(v)) {}
Value::Value(Bytes v) : m_storage(std::move(v)) {}
Value::Value(Int32List v) : m_storage(std::move(v)) {}
Value::Value(Int64List v) : m_storage(std::move(v)) {}
Value::Value(Float64List v) : m_storage(std::move(v)) {}
Value::Value(List v) : m_storage(std::move(v)) {}
Value::Value(Map v) : m_storage(std::move(v)) {}
Value::Value(const Value &other) = default;
// Being noexcept matters: a growing std::vector of values then moves its elements instead of
// copying whole trees.
Value::Value(Value &&other) noexcept = default;
Value &Value::operator=(const Value &other) = default;
Value &Value::operator=(Value &&other) noexcept = default;
Value::~Value() = default;

bool operator==(const Value &a, const Value &b)
{
    // Values of different alternatives are unequal, so int32 1 differs from int64 1. Maps compare
    // entry by entry in order, and a NaN is unequal even to itself.
    return a.m_storage == b.m_storage;
}

std::optional<std::int64_t> Value::asInteger() const
{
    if (const auto *v = get<std::int32_t>())
        return *v;
    if (const auto *v = get<std::int64_t>())
        return *v;
    return std::nullopt;
}

const Value *Value::find(std::string_view key) const
{
    const Map *map = get<Map>();
    if (!map)
        return nullptr;
    // A linear search where the first match wins if a key occurs twice; keys that are not strings
    // are passed over. The returned pointer refers into this map and must not outlive it.
    for (const auto &[k, v] : *map) {
        if (const std::string *text = k.get<std::string>(); text && *text == key)
            return &v;
    }
    return nullptr;
}

std::string describe(const Value &value)
{
    return std::visit(
        [](const auto &v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return number(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // The quotes keep the string "42" apart from the number 42.
                return "\"" + v + "\"";
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return describeItems("u8", std::vector<int>(v.begin(), v.end()));
            } else if constexpr (std::is_same_v<T, Int32List>) {
                return describeItems("i32", v);
            } else if constexpr (std::is_same_v<T, Int64List>) {
                return describeItems("i64", v);
            } else if constexpr (std::is_same_v<T, Float64List>) {
                return describeItems("f64", v);
            } else if constexpr (std::is_same_v<T, List>) {
                std::string s = "[";
                for (std::size_t i = 0; i < v.size(); ++i)
                    s += (i ? ", " : "") + describe(v[i]);
                return s + "]";
            } else {
                std::string s = "{";
                for (std::size_t i = 0; i < v.size(); ++i)
                    s += (i ? ", " : "") + describe(v[i].first) + ": " + describe(v[i].second);
                return s + "}";
            }
        },
        value.storage());
}

} // namespace quillora::codec
