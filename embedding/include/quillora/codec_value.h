// The value model of the standard method codec: what one channel message can carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quillora::codec {

class Value;

using Bytes = std::vector<std::uint8_t>;
using Int32List = std::vector<std::int32_t>;
using Int64List = std::vector<std::int64_t>;
using Float64List = std::vector<double>;
using List = std::vector<Value>;
// Maps keep the order of their entries on the wire; keys may be any value.
using Map = std::vector<std::pair<Value, Value>>;

class Value {
public:
    using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                                 Bytes, Int32List, Int64List, Float64List, List, Map>;

    // Every constructor, the copies and the comparison are defined in codec_value.cpp: the
    // variant's converting constructor, its copy, move and destruction by alternative and its
    // comparison are heavy templates, and a header that stores a Value (an exception's details,
    // a channel's arguments) would otherwise instantiate them in every file that includes it.
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v);
    Value(std::int32_t v);
    Value(std::int64_t v);
    Value(double v);
    Value(std::string v);
    Value(std::string_view v);
    Value(const char *v);
    Value(Bytes v);
    Value(Int32List v);
    Value(Int64List v);
    Value(Float64List v);
    Value(List v);
    Value(Map v);
    Value(const Value &other);
    Value(Value &&other) noexcept;
    Value &operator=(const Value &other);
    Value &operator=(Value &&other) noexcept;
    ~Value();

    const Storage &storage() const { return m_storage; }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_storage); }

    template <typename T>
    bool is() const { return std::holds_alternative<T>(m_storage); }

    // The held value of type T, or nullptr.
    template <typename T>
    const T *get() const { return std::get_if<T>(&m_storage); }

    // An int32 or int64 as a 64-bit integer; none for any other type.
    std::optional<std::int64_t> asInteger() const;

    // A map's value under a string key; nullptr when this is not a map or the key is absent.
    const Value *find(std::string_view key) const;

    friend bool operator==(const Value &a, const Value &b);

private:
    Storage m_storage;
};

// A short, readable rendering for logs and test failures ("null", "42", "\"text\"", "[1, 2]",
// "{a: 1}"); bytes and typed lists show their element type and values.
std::string describe(const Value &value);

} // namespace quillora::codec
