#pragma once
// How a workspace reads in the switcher, the onboarding gate and the delete dialog: its title,
// its initial, the role label and the countdown of a workspace pending deletion.

#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillora {

inline const QString kUntitledWorkspace = QStringLiteral("Без названия");

// The trimmed name, or `blank` ("Без названия" unless a screen names its own) when it is absent
// or blank.
QString workspaceTitle(const std::optional<QString> &name,
                       const QString &blank = kUntitledWorkspace);
// The first user-perceived character of the trimmed name, upper-cased; `blank` ("?" unless a
// screen names its own) when blank. A name that starts with an emoji keeps the whole emoji,
// never half a surrogate pair.
QString workspaceInitial(const std::optional<QString> &name,
                         const QString &blank = QStringLiteral("?"));
// "Владелец", "Администратор", "Участник", "Гость"; any other role unchanged.
QString workspaceRoleLabel(const QString &role);
// "N пространство/пространства/пространств".
QString workspaceCountText(qint64 count);

// The switcher's line of a workspace pending deletion: "Удаляется" without a purge time,
// "Удалено безвозвратно" once it passed, "Удаляется — остался последний день" under a day,
// else "Удаляется — осталось N день/дня/дней" (whole days, truncated).
QString workspaceGoingLabel(const std::optional<Instant> &purgeAt, Instant now);
// The onboarding gate's line: the same rule with "Остался последний день" and
// "Осталось N день/дня/дней".
QString workspaceRemainingLabel(const std::optional<Instant> &purgeAt, Instant now);

} // namespace quillora
