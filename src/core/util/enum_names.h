#pragma once
// Enumerations stored or sent by name. Each enum declares one constexpr table of its exact
// names next to its definition:
//
//     enum class MessageDelivery { Stored, Sent };
//     QUILLORA_ENUM_NAMES(MessageDelivery,
//                         {MessageDelivery::Stored, "stored"},
//                         {MessageDelivery::Sent, "sent"});
//
// and then reads and writes them with `toName(value)` and `fromName<MessageDelivery>(text)`.
// The macro defines `enumNames(E)`, found by argument-dependent lookup, so it goes in the
// enum's own namespace (inside a class, put `friend` before it). Duplicate names or values and
// non-ASCII names fail to compile.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quillora {

template<typename E>
struct EnumName {
    E value;
    std::string_view name;
};

template<typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) };
};

namespace detail {
template<typename E, std::size_t N>
constexpr bool enumNamesAreSound(const std::array<EnumName<E>, N> &table)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].name.empty())
            return false;
        for (char c : table[i].name) {
            if (static_cast<unsigned char>(c) > 0x7f)
                return false;
        }
        for (std::size_t j = i + 1; j < N; ++j) {
            if (table[i].value == table[j].value || table[i].name == table[j].name)
                return false;
        }
    }
    return true;
}

template<NamedEnum E>
inline constexpr auto enumTable = enumNames(E{});

template<NamedEnum E>
constexpr const auto &checkedEnumTable()
{
    static_assert(enumNamesAreSound(enumTable<E>),
                  "enum name table needs unique values and unique non-empty ASCII names");
    return enumTable<E>;
}
} // namespace detail

// The exact name of `value`; empty for a value outside the table (a programming error).
template<NamedEnum E>
constexpr std::string_view enumName(E value)
{
    for (const auto &entry : detail::checkedEnumTable<E>()) {
        if (entry.value == value)
            return entry.name;
    }
    return {};
}

template<NamedEnum E>
QString toName(E value)
{
    const std::string_view name = enumName(value);
    return QLatin1StringView(name.data(), static_cast<qsizetype>(name.size())).toString();
}

// The value named exactly `name` (case-sensitive); none for any other text.
template<NamedEnum E>
constexpr std::optional<E> fromName(std::string_view name)
{
    for (const auto &entry : detail::checkedEnumTable<E>()) {
        if (entry.name == name)
            return entry.value;
    }
    return std::nullopt;
}

template<NamedEnum E>
std::optional<E> fromName(QStringView name)
{
    for (const auto &entry : detail::checkedEnumTable<E>()) {
        const QLatin1StringView candidate(entry.name.data(),
                                          static_cast<qsizetype>(entry.name.size()));
        if (name.compare(candidate, Qt::CaseSensitive) == 0)
            return entry.value;
    }
    return std::nullopt;
}

template<NamedEnum E>
std::optional<E> fromName(const QString &name)
{
    return fromName<E>(QStringView(name));
}

template<NamedEnum E>
std::optional<E> fromName(const char *name)
{
    return fromName<E>(std::string_view(name));
}

} // namespace quillora

#define QUILLORA_ENUM_NAMES(Enum, ...)                                                             \
    constexpr auto enumNames(Enum) noexcept                                                        \
    {                                                                                              \
        return std::to_array<::quillora::EnumName<Enum>>({__VA_ARGS__});                           \
    }
