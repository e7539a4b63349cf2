/*
 * Ranks letters, compares names by those ranks and builds the sorted list of people who have no
 * visible direct chat. contactsWithoutDirectChat filters and then hands its result to
 * sortContactsAlphabetically, which compares titles through compareAlphabetically and so through
 * letterRank. The functions hold no state between calls.
 */
#include "features/users/domain/contact_order.h"

#include "core/util/trim_unicode.h"

#include <algorithm>
#include <array>

namespace quillora {

namespace {

// The alphabet in sort order.
constexpr std::array<char32_t, 42> kCyrillicRunes = {
    U'а', U'ә', U'б', U'в', U'г', U'ғ', U'д', U'е', U'ё', U'ж', U'з', U'и', U'й', U'к',
    U'қ', U'л', U'м', U'н', U'ң', U'о', U'ө', U'п', U'р', U'с', U'т', U'у', U'ұ', U'ү',
    U'ф', U'х', U'һ', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'і', U'ь', U'э', U'ю', U'я',
};

// Must stay at 42 or more, or a low code point could share a rank with a letter: a space (32)
// ranks 1032, Latin a (97) ranks 1097.
constexpr int kOtherCharacterOffset = 1000;

} // namespace

int letterRank(char32_t codePoint)
{
    const auto found = std::find(kCyrillicRunes.begin(), kCyrillicRunes.end(), codePoint);
    if (found != kCyrillicRunes.end())
        return static_cast<int>(found - kCyrillicRunes.begin());
    return static_cast<int>(codePoint) + kOtherCharacterOffset;
}

int compareAlphabetically(const QString &a, const QString &b)
{
    const QList<uint> left = trimUnicode(a).toLower().toUcs4();
    const QList<uint> right = trimUnicode(b).toLower().toUcs4();
    const qsizetype shared = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (left[i] == right[i])
            continue;
        // Raw code points would misplace letters: ё is U+0451, after я at U+044F, yet its rank 8
        // puts it between е (7) and ж (9).
        const int l = letterRank(static_cast<char32_t>(left[i]));
        const int r = letterRank(static_cast<char32_t>(right[i]));
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

std::vector<WorkspaceUser> sortContactsAlphabetically(std::vector<WorkspaceUser> users)
{
    std::stable_sort(users.begin(), users.end(),
                     [](const WorkspaceUser &a, const WorkspaceUser &b) {
                         const int byName = compareAlphabetically(a.title(), b.title());
                         if (byName != 0)
                             return byName < 0;
                         // Two people with the same title get a fixed order, whatever order the
                         // list came in.
                         return QString::compare(a.id, b.id) < 0;
                     });
    return users;
}

std::vector<WorkspaceUser> contactsWithoutDirectChat(const std::optional<QString> &myUserId,
                                                     const std::vector<WorkspaceUser> &users,
                                                     const QSet<QString> &visibleDirectChatIds)
{
    if (!myUserId || myUserId->isEmpty())
        return {};
    std::vector<WorkspaceUser> contacts;
    for (const WorkspaceUser &user : users) {
        if (user.id == *myUserId || !user.hasDirectChatId)
            continue;
        // A person whose key was present but null has no chat to look up and stays in the list.
        if (user.directChatId && visibleDirectChatIds.contains(*user.directChatId))
            continue;
        contacts.push_back(user);
    }
    return sortContactsAlphabetically(std::move(contacts));
}

} // namespace quillora
