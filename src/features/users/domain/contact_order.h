#pragma once
// The people listed below the chats (those without a visible direct chat yet) and the
// alphabetical order of people's names, which knows the 42 letters of the Kazakh Cyrillic
// alphabet.

#include "features/users/domain/workspace_user.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace quillora {

// The people other than `myUserId` whose record carried the "directChatId" key and whose
// direct chat is none or not among `visibleDirectChatIds` (the direct chats of the chat list
// that have a last message), sorted alphabetically. Empty without a signed-in user id.
std::vector<WorkspaceUser> contactsWithoutDirectChat(const std::optional<QString> &myUserId,
                                                     const std::vector<WorkspaceUser> &users,
                                                     const QSet<QString> &visibleDirectChatIds);

// A sorted copy: by the titles (compareAlphabetically), then by the ids (UTF-16 code units).
std::vector<WorkspaceUser> sortContactsAlphabetically(std::vector<WorkspaceUser> users);

// Compares two names trimmed and lower-cased, code point by code point: at the first
// difference the letter ranks decide; a name that is a prefix of the other comes first.
// Negative, zero or positive.
int compareAlphabetically(const QString &a, const QString &b);

// The position (0 to 41) of a letter of "аәбвгғдеёжзийкқлмнңоөпрстуұүфхһцчшщъыіьэюя"; any
// other code point ranks as its value plus 1000, so every letter of the alphabet comes before
// every other character.
int letterRank(char32_t codePoint);

} // namespace quillora
