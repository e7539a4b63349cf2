#pragma once
// The reactions on a message: counts per emoji in the server's order, and the current user's own.

#include "core/json/json_fwd.h"
#include "core/util/ordered_map.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quillora {

struct MessageReactions {
    // Emoji -> positive count, in the order of the source object.
    using Counts = OrderedMap<QString, qint64>;
    // (emoji, count) pairs in display order.
    using Entries = std::vector<std::pair<QString, qint64>>;

    Counts counts;
    std::optional<QString> currentUserReaction;
    // Whether the source said anything about the current user's reaction (an explicit null too).
    bool knowsCurrentUserReaction = false;

    // None unless an object. Keeps the entries of "counts" whose value is an integer above 0.
    static std::optional<MessageReactions> tryFrom(const Json &value);

    bool isEmpty() const { return counts.isEmpty(); }
    // The count of `emoji`, 0 when it has none.
    qint64 countOf(const QString &emoji) const;

    // This one when it knows the current user's reaction or `other` is none; else this one's
    // counts with `other`'s current-user reaction, marked as known.
    MessageReactions over(const std::optional<MessageReactions> &other) const;

    // The optimistic result of the current user tapping `emoji`.
    MessageReactions toggled(const QString &emoji) const;

    // The catalogue's emojis that have a count, in catalogue order, then the other counted
    // emojis in their own order.
    Entries ordered(const QStringList &catalogue) const;

    bool operator==(const MessageReactions &) const = default;
};

} // namespace quillora
