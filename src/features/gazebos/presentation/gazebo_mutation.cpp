/*
 * Keeps one command identifier for as long as the same key is prepared.
 */
#include "features/gazebos/presentation/gazebo_mutation.h"

namespace quillora {

GazeboMutation::GazeboMutation(CommandIds::Generator generate) : m_ids(std::move(generate)) {}

QString GazeboMutation::prepare(const QString &key)
{
    // Clearing first drops the old key's identifier, so returning to an earlier key does not bring
    // its old identifier back.
    if (m_key != key) {
        m_ids.clear();
        m_key = key;
    }
    return m_ids.take(key);
}

std::optional<QString> GazeboMutation::commandId() const
{
    return m_key ? m_ids.held(*m_key) : std::nullopt;
}

} // namespace quillora
