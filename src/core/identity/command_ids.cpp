/*
 * Remembers one identifier per action key until that key is forgotten, so repeated calls to take
 * return the same text.
 */
#include "core/identity/command_ids.h"

#include "core/identity/random_client_id.h"

namespace quillora {

CommandIds::CommandIds(Generator generate)
    : m_generate(generate ? std::move(generate) : Generator(&randomClientId))
{
}

QString CommandIds::take(const QString &key)
{
    if (const auto found = m_ids.constFind(key); found != m_ids.cend())
        return *found;
    // Generated before the insert, so a generator that throws leaves the key without an entry.
    QString id = m_generate();
    m_ids.insert(key, id);
    return id;
}

std::optional<QString> CommandIds::held(const QString &key) const
{
    if (const auto found = m_ids.constFind(key); found != m_ids.cend())
        return *found;
    return std::nullopt;
}

void CommandIds::forget(const QString &key)
{
    m_ids.remove(key);
}

} // namespace quillora
