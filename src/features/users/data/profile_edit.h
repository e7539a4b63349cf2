#pragma once
// An optional change of one profile field: left as it is, set to a value, or cleared.

#include <optional>
#include <utility>

namespace quillora {

template<typename T>
class ProfileEdit {
public:
    // Leaves the field as it is.
    ProfileEdit() = default;
    // Sets the field to `value`; none clears it.
    static ProfileEdit set(std::optional<T> value) { return ProfileEdit(std::move(value)); }
    static ProfileEdit unset() { return ProfileEdit(); }

    bool isSet() const { return m_isSet; }
    const std::optional<T> &value() const { return m_value; }

    bool operator==(const ProfileEdit &) const = default;

private:
    explicit ProfileEdit(std::optional<T> value) : m_value(std::move(value)), m_isSet(true) {}

    std::optional<T> m_value;
    bool m_isSet = false;
};

} // namespace quillora
