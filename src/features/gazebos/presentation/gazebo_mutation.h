#pragma once
// The command identifier of one repeatable gazebo command (a save of the editor, a row's status
// switch or deletion). The same key keeps its identifier, so a retry after a failure is
// recognised by the server; a different key replaces both. The identifier is never cleared
// otherwise: a successful command changes the key of the next one by itself.
//
//     GazeboMutation status;
//     const QString commandId = status.prepare(QStringLiteral("status:active"));

#include "core/identity/command_ids.h"

#include <QString>

#include <optional>

namespace quillora {

class GazeboMutation {
public:
    // Identifiers come from `generate` (random version-4 UUIDs unless told otherwise).
    explicit GazeboMutation(CommandIds::Generator generate = {});

    // The identifier of `key`: the held one while the key repeats, else a new one.
    QString prepare(const QString &key);

    const std::optional<QString> &key() const { return m_key; }
    std::optional<QString> commandId() const;

private:
    CommandIds m_ids;
    std::optional<QString> m_key;
};

} // namespace quillora
