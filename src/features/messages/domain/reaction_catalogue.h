#pragma once
// The reaction emojis a user may choose; the server configuration replaces the defaults.

#include <QObject>
#include <QStringList>

#include <optional>

namespace quillora {

class ReactionCatalogue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList emojis READ emojis NOTIFY changed)
public:
    // "👍", "❤️", "😂", "🎉", "🔥".
    static QStringList defaults();

    // The cleaned initial list, or the defaults when it is absent or cleans to nothing.
    explicit ReactionCatalogue(const std::optional<QStringList> &initial = std::nullopt,
                               QObject *parent = nullptr);

    const QStringList &emojis() const { return m_emojis; }

    // Cleans `list`; a result that differs from the current list (element by element) replaces
    // it and notifies. None, or a list that cleans to nothing, changes nothing.
    void adopt(const std::optional<QStringList> &list);

    // Exact string equality with an entry.
    Q_INVOKABLE bool allows(const QString &emoji) const;

    // Entries blank after trimming dropped (the others kept as they are), duplicates dropped
    // keeping the first; an empty result is none.
    static std::optional<QStringList> clean(const std::optional<QStringList> &list);

signals:
    void changed();

private:
    QStringList m_emojis;
};

} // namespace quillora
