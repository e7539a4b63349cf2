#pragma once
// The reactions row under a bubble: one chip per counted emoji, the allowed ones first in the
// catalogue's order, the own reaction tinted; a tap reacts only with an allowed emoji or the
// own one, and only when the bubble passes a react action.

#include <QList>
#include <QString>
#include <QStringList>

namespace quillora {

struct MessageReactions;

struct ReactionChip {
    QString emoji;
    qint64 count = 0;
    bool own = false;
    QString tooltip; // "Ваша реакция" / "Поставить такую же"
    bool tappable = false;
    bool operator==(const ReactionChip &) const = default;
};

QList<ReactionChip> reactionChipsOf(const MessageReactions &reactions, const QStringList &choices,
                                    bool canReact);

} // namespace quillora
