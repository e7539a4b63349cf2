// The avatars' rules: the presence dot, the picture's image source, the circular crop, and the
// initials and identity colours the avatars take from core/util.

#include "ui/kit/avatar_rules.h"
#include "core/util/identity_color.h"
#include "core/util/initials.h"

#include <gtest/gtest.h>

using namespace quillora;

// Calls the avatar rules directly with tables of inputs and literal expected results, drawing no
// QML. A presence takes two routes, the full mark and the plain dot value with its label, and the
// two must agree. An address makes a round trip: it is packed into an image URL, then unpacked
// from the part an image provider would receive. The crop runs on images built in memory. No test
// shares state with another.
TEST(AvatarPresence, DotColourAndLabel)
{
    struct Case {
        const char *presence;
        bool online;
        bool showOffline;
        bool shown;
        const char *role;
        const char *label;
        PresenceDot dot;
    };
    using D = PresenceDot;
    // A non-empty presence decides alone, and an unrecognised one counts as offline. The two flags
    // matter only when it is empty: online comes first, then showOffline, otherwise no dot is
    // shown.
    const Case cases[] = {
        {"busy", false, false, true, "danger", "Занят", D::busy},
        {"online", false, false, true, "success", "В сети", D::online},
        {"away", false, false, true, "warning", "Отошёл", D::away},
        {"offline", false, false, true, "placeholderSurface", "Не в сети", D::offline},
        {"unknown", false, false, true, "placeholderSurface", "Не в сети", D::offline},
        {"", true, false, true, "success", "В сети", D::online},
        {"", false, true, true, "placeholderSurface", "Не в сети", D::offline},
        {"", false, false, false, "placeholderSurface", "Не в сети", D::none},
        {"away", true, false, true, "warning", "Отошёл", D::away}, // a given presence wins over the flag
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.presence << " " << c.online << c.showOffline);
        const PresenceMark mark = presenceMark(QString::fromUtf8(c.presence), c.online, c.showOffline);
        EXPECT_EQ(mark.shown, c.shown);
        EXPECT_EQ(mark.colorRole, QString::fromUtf8(c.role));
        EXPECT_EQ(mark.label, QString::fromUtf8(c.label));
        // The avatar's plain values say the same.
        EXPECT_EQ(presenceDotOf(QString::fromUtf8(c.presence), c.online, c.showOffline), c.dot);
        EXPECT_EQ(mark.dot, c.dot);
        // A hidden mark still carries the offline role and label, while the label of the dot value
        // none is empty, hence the choice here.
        EXPECT_EQ(presenceDotLabel(c.dot), c.shown ? QString::fromUtf8(c.label) : QString());
    }
}

TEST(AvatarSource, CarriesAnyAddressToTheProviderIntact)
{
    // These hold what URL handling tends to alter: a space, percent escapes, a query, a fragment,
    // a non-ASCII letter and a ".." segment.
    const QString addresses[] = {
        QStringLiteral("/v1/attachments/a1/download"),
        QStringLiteral("https://cdn.example.com/p/a b.png?X-Amz-Signature=%2Fs%25&x=1#frag"),
        QStringLiteral("/v1/attachments/я/../download"),
    };
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        const QUrl source = avatarImageSource(address);
        EXPECT_EQ(source.scheme(), QStringLiteral("image"));
        EXPECT_EQ(source.host(), QStringLiteral("avatar"));
        // What the image provider gets: the path after the provider's name.
        const QString id = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        EXPECT_EQ(avatarUrlFromImageId(id), address);
    }
    EXPECT_TRUE(avatarImageSource(QString()).isEmpty());
    EXPECT_TRUE(avatarImageSource(QStringLiteral("  ")).isEmpty());
    EXPECT_FALSE(avatarUrlFromImageId(QStringLiteral("not base64!")));
    EXPECT_FALSE(avatarUrlFromImageId(QString()));
}

TEST(AvatarPicture, CoversTheSquareAndClipsToACircle)
{
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 100; ++y)
            wide.setPixel(x, y, qRgb(0, 0, 255)); // a blue band on the left that the crop cuts away
    // Covering 40 x 40 scales by 0.4 to 80 x 40, then cuts 20 px from each side. That is 50 source
    // pixels, exactly the blue band.
    const QImage circle = circularCover(wide, {40, 40});
    ASSERT_EQ(circle.size(), QSize(40, 40));
    EXPECT_EQ(qAlpha(circle.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(circle.pixel(39, 39)), 0);
    EXPECT_EQ(circle.pixelColor(20, 20).rgb(), qRgb(255, 0, 0));
    // Close to the left edge, this would be blue if the picture were squeezed or cropped from the
    // left.
    EXPECT_EQ(circle.pixelColor(2, 20).rgb() & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(circularCover(wide, {}).size(), QSize(100, 100));
    EXPECT_TRUE(circularCover(QImage(), {40, 40}).isNull());
}

TEST(AvatarInitials, TakenFromTheName)
{
    struct Case {
        const char *name;
        const char *initials;
    };
    // One word gives its first two letters, several give the first letter of the first two words.
    // The joined emoji is three code points but counts as one character.
    const Case cases[] = {
        {"   ", "?"},
        {"анна", "АН"},
        {"Анна Петрова Иванова", "АП"},
        {"\U0001F469\u200D\U0001F4BB Дизайн", "\U0001F469\u200D\U0001F4BBД"},
        {"Ё", "Ё"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(initialsOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials));
    }
    // Literal values pin the seed-to-colour mapping, so changing it would fail here.
    EXPECT_EQ(identityColor(QString()), 0xFF4F7BD9u);
    EXPECT_EQ(identityColor(QStringLiteral("abc")), 0xFFD16F74u);
    EXPECT_EQ(identityColor(QStringLiteral("u-1")), identityColor(QStringLiteral("u-1")));
}
