/*
 * Reads reaction counts from JSON and derives new values from them, leaving the source value
 * untouched. tryFrom records whether the source mentioned the user's own reaction, and over uses
 * that flag to decide whether to borrow it from another value. Both toggled and ordered lean on
 * the counts keeping their insertion order.
 */
#include "features/messages/domain/message_reactions.h"

#include "core/json/json.h"

namespace quillora {

std::optional<MessageReactions> MessageReactions::tryFrom(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    MessageReactions reactions;
    if (const Json *counts = lenientObject(value, "counts")) {
        for (const auto &[emoji, count] : counts->items()) {
            if (!count.is_number_integer())
                continue;
            // An unsigned value above the signed 64-bit maximum wraps to a negative one here, so
            // the check below drops it: 2^63 becomes -2^63.
            const qint64 number = count.is_number_unsigned()
                ? static_cast<qint64>(count.get<std::uint64_t>())
                : count.get<std::int64_t>();
            if (number > 0)
                reactions.counts.insert(toQString(emoji), number);
        }
    }
    const Json *current = findMember(value, "currentUserReaction");
    reactions.knowsCurrentUserReaction = current != nullptr;
    if (current && current->is_string() && !current->get_ref<const std::string &>().empty())
        reactions.currentUserReaction = toQString(current->get_ref<const std::string &>());
    return reactions;
}

qint64 MessageReactions::countOf(const QString &emoji) const
{
    return counts.value(emoji).value_or(0);
}

MessageReactions MessageReactions::over(const std::optional<MessageReactions> &other) const
{
    if (knowsCurrentUserReaction || !other)
        return *this;
    MessageReactions result = *this;
    result.currentUserReaction = other->currentUserReaction;
    result.knowsCurrentUserReaction = true;
    return result;
}

// Withdraws the old reaction first, then adds the new one. With counts A 2 and B 1 and B as the
// user's own, tapping A removes B and gives A 3, while tapping B only removes B and leaves no own
// reaction.
MessageReactions MessageReactions::toggled(const QString &emoji) const
{
    MessageReactions result;
    result.counts = counts;
    result.knowsCurrentUserReaction = true;
    if (currentUserReaction) {
        // A missing entry counts as 1, so there is nothing left to remove.
        if (qint64 *own = result.counts.find(*currentUserReaction)) {
            if (*own <= 1)
                result.counts.remove(*currentUserReaction);
            else
                --*own;
        }
    }
    // An empty optional never equals an emoji, so a user without a reaction goes on to the
    // increment.
    if (currentUserReaction == emoji)
        return result;
    ++result.counts[emoji]; // a new entry starts from 0 and goes last
    result.currentUserReaction = emoji;
    return result;
}

MessageReactions::Entries MessageReactions::ordered(const QStringList &catalogue) const
{
    Entries result;
    result.reserve(counts.size());
    for (const QString &emoji : catalogue) {
        if (const qint64 *count = counts.find(emoji))
            result.emplace_back(emoji, *count);
    }
    for (const auto &[emoji, count] : counts) {
        if (!catalogue.contains(emoji))
            result.emplace_back(emoji, count);
    }
    return result;
}

} // namespace quillora
