/*
 * Checks the profile form's texts and works out what a save sends, holding no state. The functions
 * that take typed text trim it themselves, so the counter, the refusal and the edit judge the same
 * value.
 */
#include "features/users/presentation/profile_form_rules.h"

#include "core/util/trim_unicode.h"
#include "ui/kit/text_input_rules.h"

namespace quillora {

int profileFieldLimit(ProfileField field)
{
    switch (field) {
    case ProfileField::firstName:
    case ProfileField::lastName:
        return kProfileNameLimit;
    case ProfileField::jobTitle:
        return kProfileJobTitleLimit;
    case ProfileField::about:
        break;
    }
    return kProfileAboutLimit;
}

QString profileCounter(const QString &text, ProfileField field)
{
    // The count goes on past the limit instead of stopping there: 81 letters in a name field give
    // "81/80".
    return QString::number(codePointCount(trimUnicode(text))) + u'/'
           + QString::number(profileFieldLimit(field));
}

std::optional<QString> profileFieldRefusal(const QString &text, ProfileField field)
{
    const QString trimmed = trimUnicode(text);
    if (field == ProfileField::firstName && trimmed.isEmpty())
        return profile_texts::kFirstNameEmpty;
    const int limit = profileFieldLimit(field);
    if (codePointCount(trimmed) > limit)
        return QStringLiteral("Не больше %1 символов").arg(limit);
    return std::nullopt;
}

QString storedProfileValue(const WorkspaceUser &profile, ProfileField field)
{
    switch (field) {
    case ProfileField::firstName:
        return profile.firstName;
    case ProfileField::lastName:
        return profile.lastName.value_or(QString());
    case ProfileField::jobTitle:
        return profile.jobTitle.value_or(QString());
    case ProfileField::about:
        break;
    }
    return profile.about.value_or(QString());
}

std::optional<QString> firstNameToSend(const QString &text, const WorkspaceUser &baseline)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed == baseline.firstName)
        return std::nullopt;
    // A blank text over a stored name gives an empty string here, not none, so the caller has to
    // ask profileFieldRefusal first.
    return trimmed;
}

ProfileEdit<QString> profileEditFor(const QString &text, const WorkspaceUser &baseline,
                                    ProfileField field)
{
    const QString trimmed = trimUnicode(text);
    // Tested before the empty case, so a blank field whose stored value is absent or empty is not
    // sent as a clearing. With "Дизайнер" stored, the same text gives unset, a blank one is set to
    // none, and "Автор" is set to "Автор".
    if (trimmed == storedProfileValue(baseline, field))
        return ProfileEdit<QString>::unset();
    if (trimmed.isEmpty())
        return ProfileEdit<QString>::set(std::nullopt);
    return ProfileEdit<QString>::set(trimmed);
}

} // namespace quillora
