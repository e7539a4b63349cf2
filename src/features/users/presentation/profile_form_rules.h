#pragma once
// The own profile form's checks, as pure functions of the typed text: the counters, the
// refusals under each field and the edit each field sends. Every limit counts the code points
// of the trimmed text, so blanks around a value never count and an emoji of one code point
// counts once.

#include "features/users/data/profile_edit.h"
#include "features/users/domain/workspace_user.h"

#include <QString>

#include <optional>

namespace quillora {

enum class ProfileField { firstName, lastName, jobTitle, about };

inline constexpr int kProfileNameLimit = 80;
inline constexpr int kProfileJobTitleLimit = 120;
inline constexpr int kProfileAboutLimit = 280;

namespace profile_texts {
inline const QString kFirstNameEmpty = QStringLiteral("Имя не может быть пустым");
inline const QString kSaved = QStringLiteral("Профиль сохранён");
inline const QString kLoadFailed = QStringLiteral("Не удалось загрузить профиль");
inline const QString kLeaveTitle = QStringLiteral("Уйти без сохранения?");
inline const QString kLeaveMessage = QStringLiteral("Изменения в профиле не сохранятся.");
inline const QString kLeaveStay = QStringLiteral("Остаться");
inline const QString kLeaveGo = QStringLiteral("Уйти");
inline const QString kAddPhoto = QStringLiteral("Добавить фото");
inline const QString kReplacePhoto = QStringLiteral("Заменить фото");
inline const QString kRemovalPending = QStringLiteral("Фото удалится после сохранения");
inline const QString kPhotoPending = QStringLiteral("Фото применится после сохранения");
} // namespace profile_texts

int profileFieldLimit(ProfileField field);

// Code points of the trimmed text, "/", the limit: "3/80".
QString profileCounter(const QString &text, ProfileField field);

// "Не больше <limit> символов" when the trimmed text is over the field's limit; for the first
// name also "Имя не может быть пустым" when it is blank. None when the text passes.
std::optional<QString> profileFieldRefusal(const QString &text, ProfileField field);

// The field's value as stored in `profile` (an absent value as the empty text), untrimmed.
QString storedProfileValue(const WorkspaceUser &profile, ProfileField field);

// The first name to send: the trimmed text when it differs from the stored one, else none.
std::optional<QString> firstNameToSend(const QString &text, const WorkspaceUser &baseline);

// The edit of another field: not set when the trimmed text equals the stored value; else set
// to the trimmed text, or to none (which clears the field) when that is empty.
ProfileEdit<QString> profileEditFor(const QString &text, const WorkspaceUser &baseline,
                                    ProfileField field);

} // namespace quillora
