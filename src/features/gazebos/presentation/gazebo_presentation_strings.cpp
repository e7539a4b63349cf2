/*
 * Resolves a text key to a string in two steps: a locale picks a column once, when the object is
 * made, and each read then searches that column and after it the Russian one. Texts with
 * placeholders are filled after the lookup. The methods that take an error, a terminal message or
 * a platform only choose a key and leave the rest to text(). Nothing is cached, and the objects
 * merely point into the table.
 */
#include "features/gazebos/presentation/gazebo_presentation_strings.h"

#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/domain/gazebo_outcome_texts.h"

#include <initializer_list>
#include <utility>

namespace quillora {
namespace {

// Codes are compared exactly, so the caller has to lower-case first. The pointer returned refers
// to the table's own storage.
const GazeboLanguageColumn *columnOf(GazeboStringTable table, std::string_view code)
{
    for (const GazeboLanguageColumn &column : table) {
        if (column.code == code)
            return &column;
    }
    return nullptr;
}

// Accepts a null column, which lets text() search a missing language without a check of its own.
const char *textIn(const GazeboLanguageColumn *column, std::string_view key)
{
    if (!column)
        return nullptr;
    for (const GazeboTextEntry &entry : column->texts) {
        if (entry.key == key)
            return entry.text;
    }
    return nullptr;
}

// Replaces each placeholder where it stands in `pattern`; inserted values are never scanned
// again, so a value that spells a placeholder stays as it is.
QString fillPlaceholders(const QString &pattern,
                         std::initializer_list<std::pair<QStringView, QStringView>> values)
{
    QString result;
    result.reserve(pattern.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        bool replaced = false;
        for (const auto &[placeholder, value] : values) {
            // At each position the first placeholder that matches wins. Placeholders must not be
            // empty: an empty one would match without moving i forward, and the loop would not
            // end.
            if (QStringView(pattern).sliced(i).startsWith(placeholder)) {
                result += value;
                // Skips the placeholder in the pattern, not the inserted value. With {current} set
                // to "{target}", the result keeps that word as typed.
                i += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += pattern.at(i++);
    }
    return result;
}

} // namespace

// Delegates to the copy or move constructor with the result of forLocale(), which builds its
// object through the two-column constructor, so there is no recursion.
GazeboPresentationStrings::GazeboPresentationStrings()
    : GazeboPresentationStrings(forLocale())
{
}

GazeboPresentationStrings::GazeboPresentationStrings(const GazeboLanguageColumn *chosen,
                                                     const GazeboLanguageColumn *fallback)
    : m_chosen(chosen), m_fallback(fallback)
{
}

GazeboPresentationStrings GazeboPresentationStrings::forLocale(
    const std::optional<QString> &locale, GazeboStringTable table)
{
    const GazeboLanguageColumn *russian = columnOf(table, "ru");
    const GazeboLanguageColumn *chosen = nullptr;
    if (locale) {
        const QByteArray code = locale->toLower().toUtf8();
        // The view into code is used only during this search. The whole string is compared: "EN"
        // finds the column "en", while "en-US" becomes "en-us" and finds only a column of exactly
        // that code.
        chosen = columnOf(table, std::string_view(code.constData(), code.size()));
    }
    // Both pointers are the same for Russian or an unknown locale, and both can be null if the
    // table has no "ru".
    return GazeboPresentationStrings(chosen ? chosen : russian, russian);
}

QString GazeboPresentationStrings::text(GazeboText key) const
{
    const std::string_view name = enumName(key);
    const char *found = textIn(m_chosen, name);
    // Only a null result falls back to Russian. An entry that is present but empty is returned as
    // it is.
    if (!found)
        found = textIn(m_fallback, name);
    return found ? QString::fromUtf8(found) : QString();
}

QString GazeboPresentationStrings::textOf(const QString &key) const
{
    // The name is checked against the enum first, so a table entry without an enumerator cannot be
    // read this way.
    const std::optional<GazeboText> known = fromName<GazeboText>(key);
    return known ? text(*known) : QString();
}

QString GazeboPresentationStrings::language() const
{
    if (!m_chosen)
        return QString();
    return QString::fromLatin1(m_chosen->code.data(), qsizetype(m_chosen->code.size()));
}

QString GazeboPresentationStrings::invitationLeaveAndJoinBody(const QString &current,
                                                              const QString &target) const
{
    // The pattern itself comes through text(), so it too can be the Russian one.
    return fillPlaceholders(text(GazeboText::invitationLeaveAndJoinBody),
                            {{u"{current}", current}, {u"{target}", target}});
}

QString GazeboPresentationStrings::invitationCurrentCallChanged(const QString &target) const
{
    return fillPlaceholders(text(GazeboText::invitationCurrentCallChanged),
                            {{u"{target}", target}});
}

QString GazeboPresentationStrings::invitationError(const std::optional<QString> &error) const
{
    // An empty optional equals none of these constants and so reaches the general failure text.
    if (error == gazebo_texts::kSessionExpired)
        return text(GazeboText::invitationSessionExpired);
    if (error == gazebo_texts::kInvitationNoLongerValid)
        return text(GazeboText::invitationExpired);
    if (error == gazebo_texts::kGazeboFull)
        return text(GazeboText::invitationCapacityReached);
    return text(GazeboText::invitationFailed);
}

QString GazeboPresentationStrings::terminalDisconnectMessage(
    const std::optional<QString> &message) const
{
    if (message == gazebo_texts::kGazeboDeleted)
        return text(GazeboText::terminalDeleted);
    if (message == gazebo_texts::kGazeboAccessRevoked)
        return text(GazeboText::terminalRevoked);
    return text(GazeboText::terminalDisconnected);
}

QString GazeboPresentationStrings::microphonePermissionMessage(
    GazeboPresentationPlatform platform) const
{
    // Only the platform decides; isWeb is not read. Windows shares the return after the switch,
    // which also catches a value outside the enum.
    switch (platform.platform) {
    case GazeboTargetPlatform::android:
        return text(GazeboText::microphoneAndroid);
    case GazeboTargetPlatform::fuchsia:
        return text(GazeboText::microphoneGeneric);
    case GazeboTargetPlatform::iOS:
        return text(GazeboText::microphoneIOS);
    case GazeboTargetPlatform::linuxDesktop:
        return text(GazeboText::microphoneLinux);
    case GazeboTargetPlatform::macOS:
        return text(GazeboText::microphoneMacOS);
    case GazeboTargetPlatform::windows:
        break;
    }
    return text(GazeboText::microphoneWindows);
}

} // namespace quillora

#include "moc_gazebo_presentation_strings.cpp"
