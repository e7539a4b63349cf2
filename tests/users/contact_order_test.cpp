// The people listed below the chats and the alphabetical order of names.

#include "auth/qt_printers.h"
#include "core/json/json.h"
#include "features/users/domain/contact_order.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

WorkspaceUser person(const QString &id, const std::optional<QString> &name,
                     std::optional<std::optional<QString>> directChat = std::nullopt)
{
    Json json = Json::object();
    json["id"] = toStd(id);
    if (name)
        json["displayName"] = toStd(*name);
    if (directChat)
        json["directChatId"] = *directChat ? Json(toStd(**directChat)) : Json(nullptr);
    return WorkspaceUser::fromJson(json);
}

QStringList idsOf(const std::vector<WorkspaceUser> &users)
{
    QStringList ids;
    for (const auto &user : users)
        ids.append(user.id);
    return ids;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

TEST(ContactOrder, LetterRanks)
{
    const QString alphabet = QStringLiteral("аәбвгғдеёжзийкқлмнңоөпрстуұүфхһцчшщъыіьэюя");
    const QList<uint> letters = alphabet.toUcs4();
    ASSERT_EQ(letters.size(), 42);
    for (int i = 0; i < letters.size(); ++i)
        EXPECT_EQ(letterRank(letters[i]), i);
    EXPECT_EQ(letterRank(U'ұ'), 26);
    EXPECT_EQ(letterRank(U'ү'), 27);
    EXPECT_EQ(letterRank(U'і'), 37);
    EXPECT_EQ(letterRank(U' '), 1032);
    EXPECT_EQ(letterRank(U'0'), 1048);
    EXPECT_EQ(letterRank(U'a'), 1097);
    EXPECT_EQ(letterRank(U'ў'), 0x45E + 1000);
    EXPECT_EQ(letterRank(U'А'), 0x410 + 1000); // only lower-case letters have a place
    EXPECT_EQ(letterRank(U'😀'), 0x1F600 + 1000);
}

TEST(ContactOrder, NameComparison)
{
    struct Case {
        const char *a;
        const char *b;
        int expected;
    };
    const Case cases[] = {
        {"Алия", "Әлия", -1},
        {"Әлия", "Борис", -1},
        {"ежевика", "ёлка", -1},
        {"ёлка", "жук", -1},
        {"Ұлан", "Үмит", -1},  // ұ before ү although its code point is higher
        {"ы", "і", -1},
        {"і", "ь", -1},
        {"Яна", "1С", -1},     // every letter of the alphabet before any other character
        {"1С", "Anna", -1},    // digits before Latin letters
        {"Anna", "ўсё", -1},   // Latin before Cyrillic letters outside the alphabet
        {"Ан", "Анна", -1},    // a prefix first
        {"  АННА ", "анна", 0}, // case and surrounding blanks do not count
        {"a b", "ab", -1},     // a blank before letters
        {"😀", "ａ", 1},       // code points (U+1F600 > U+FF41), not UTF-16 units
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(compareAlphabetically(a, b)), c.expected);
        EXPECT_EQ(sign(compareAlphabetically(b, a)), -c.expected);
    }
}

TEST(ContactOrder, SortsByTitleThenId)
{
    const std::vector<WorkspaceUser> users = {
        person(QStringLiteral("u5"), QStringLiteral("Anna")),
        person(QStringLiteral("u4"), std::nullopt),
        person(QStringLiteral("u3"), QStringLiteral("Борис")),
        person(QStringLiteral("u2"), std::nullopt),
        person(QStringLiteral("u1"), QStringLiteral("Әлия")),
        person(QStringLiteral("u0"), QStringLiteral("Алия")),
    };
    const auto sorted = sortContactsAlphabetically(users);
    // "Без имени" sorts as a name, its two holders by id.
    EXPECT_EQ(idsOf(sorted), (QStringList{"u0", "u1", "u2", "u4", "u3", "u5"}));
    EXPECT_EQ(users[0].id, "u5"); // the argument is left alone
}

TEST(ContactOrder, ContactsWithoutAVisibleDirectChat)
{
    const std::vector<WorkspaceUser> users = {
        person(QStringLiteral("me"), QStringLiteral("Я"), std::optional<QString>()),
        person(QStringLiteral("u1"), QStringLiteral("Вера"), QStringLiteral("d1")),  // visible
        person(QStringLiteral("u2"), QStringLiteral("Борис"), QStringLiteral("d2")), // no message
        person(QStringLiteral("u3"), QStringLiteral("Анна"), std::optional<QString>()),
        person(QStringLiteral("u4"), QStringLiteral("Глеб")), // the key is missing
    };
    const QSet<QString> visible{QStringLiteral("d1")};

    EXPECT_EQ(idsOf(contactsWithoutDirectChat(QStringLiteral("me"), users, visible)),
              (QStringList{"u3", "u2"}));
    EXPECT_TRUE(contactsWithoutDirectChat(std::nullopt, users, visible).empty());
    EXPECT_TRUE(contactsWithoutDirectChat(QString(), users, visible).empty());
    EXPECT_EQ(idsOf(contactsWithoutDirectChat(QStringLiteral("someone"), users, {})),
              (QStringList{"u3", "u2", "u1", "me"}));
}
