#pragma once
// The command identifiers of repeatable actions, one per action key. A server recognises a
// repeated command by its identifier, so an action that failed without a verdict (no
// connection, an unreadable reply) is sent again with the identifier of its first attempt;
// callers forget the key after a success or a refusal, and the next attempt gets a new one.

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class CommandIds {
public:
    using Generator = std::function<QString()>;

    // Fresh identifiers come from `generate` (random version-4 UUIDs unless told otherwise).
    explicit CommandIds(Generator generate = {});

    // The identifier held for `key`, or a fresh one, which is then held.
    QString take(const QString &key);
    std::optional<QString> held(const QString &key) const;
    void forget(const QString &key);
    void clear() { m_ids.clear(); }
    bool isEmpty() const { return m_ids.isEmpty(); }

private:
    Generator m_generate;
    QHash<QString, QString> m_ids;
};

} // namespace quillora
