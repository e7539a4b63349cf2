#pragma once
// What the user searches for: the text as typed and the chat searched (none: all chats).

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace quillora {

struct MessageSearchQuery {
    QString text; // untrimmed
    std::optional<QString> chatId;

    MessageSearchQuery withText(const QString &newText) const { return {newText, chatId}; }
    // The text, trimmed of Unicode white space, as it is sent.
    QString trimmedText() const;
    // At least 2 UTF-16 code units after trimming.
    bool isSearchable() const;

    bool operator==(const MessageSearchQuery &) const = default;
};

size_t qHash(const MessageSearchQuery &query, size_t seed = 0);

} // namespace quillora
