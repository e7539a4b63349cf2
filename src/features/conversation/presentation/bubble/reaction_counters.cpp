/*
 * Turns a message's reaction counts into the chips to draw, keeping the order in which the
 * reactions list them.
 */
#include "features/conversation/presentation/bubble/reaction_counters.h"

#include "features/messages/domain/message_reactions.h"

namespace quillora {

QList<ReactionChip> reactionChipsOf(const MessageReactions &reactions, const QStringList &choices,
                                    bool canReact)
{
    QList<ReactionChip> chips;
    for (const auto &[emoji, count] : reactions.ordered(choices)) {
        ReactionChip chip;
        chip.emoji = emoji;
        chip.count = count;
        chip.own = reactions.currentUserReaction == emoji;
        chip.tooltip = chip.own ? QStringLiteral("Ваша реакция")
                                : QStringLiteral("Поставить такую же");
        // The own reaction stays tappable even when its emoji is not among the choices; without
        // `canReact` no chip is.
        chip.tappable = canReact && (chip.own || choices.contains(emoji));
        chips.append(chip);
    }
    return chips;
}

} // namespace quillora
