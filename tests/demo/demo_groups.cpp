/*
 * Builds two group chats on the fake server, one private and owned by the demo person, one public
 * and owned by a colleague. For each, seedDemoGroups assembles a member list and adds the chat to
 * both the message store and the chat list under the same id. The private group also gets a
 * picture, served through the fake attachments, and two invites. Members are picked from `people`
 * by user id, so a colleague who is not in that list is simply left out.
 */
#include "demo_groups.h"

#include "demo_media_cache.h"
#include "demo_text.h"

#include "fake_server_attachments.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <chrono>

namespace quillora::test {

namespace {

// The group's picture: overlapping discs on a gradient, drawn without text so it needs no
// fonts.
QByteArray drawGroupPicture()
{
    // A new QImage holds undefined pixels; the opaque gradient covers the whole rectangle before
    // the discs go on.
    QImage image(256, 256, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 256, 256);
    sky.setColorAt(0, QColor(88, 86, 214));
    sky.setColorAt(1, QColor(52, 170, 220));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 204, 0, 220));
    painter.drawEllipse(QPointF(96, 112), 56, 56);
    painter.setBrush(QColor(255, 45, 85, 200));
    painter.drawEllipse(QPointF(160, 148), 60, 60);
    // Painting is finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Goes through the media cache, with drawGroupPicture passed as the function that makes the bytes.
QByteArray groupPicture()
{
    return cachedDemoMedia(QStringLiteral("group-review.png"), drawGroupPicture);
}

} // namespace

void seedDemoGroups(DemoWorkspace &demo, const FakeChatMember &me,
                    const QList<FakeChatMember> &people)
{
    const Instant now = demo.clock.now();

    // The demo person owns it; Борис administers it; Вера is a plain member; two guests from
    // other workspaces (the directory does not know them) and a bot. Глеб, Дарья and the bot
    // "Сборщик" are left to add.
    QList<FakeChatMember> review{me};
    // Iterates by copy, so making u2 an administrator here leaves the caller's record, and the
    // role used in the second group, as they were.
    for (FakeChatMember member : people) {
        if (member.userId == u"u2") {
            member.role = QStringLiteral("admin");
            review.append(member);
        } else if (member.userId == u"u3") {
            review.append(member);
        }
    }
    review.append({QStringLiteral("g-irina"), QStringLiteral("Ирина Гостева"),
                   QStringLiteral("member"), true});
    review.append({QStringLiteral("g-oleg"), QStringLiteral("Олег Сторонний"),
                   QStringLiteral("member"), true});
    // The fourth field marks a guest, as in the two entries above; the fifth marks a bot.
    review.append({QStringLiteral("b-digest"), QStringLiteral("Дайджест"), QStringLiteral("member"),
                   false, true});
    const QString reviewId = QStringLiteral("c-review");
    demo.messages.addChat(reviewId, demoMemberIds(review));
    FakeChatRecord &group =
        demo.chats.addChat(reviewId, QStringLiteral("group"), kDemoPrivateGroupTitle, review);
    group.description = QStringLiteral("Разбираем макеты по четвергам. Приносите вопросы и черновики.");
    group.lastActivityAt = now - std::chrono::hours(30);
    group.extra["lastMessage"] = nullptr;
    // The key must match the id inside avatarUrl below, since the picture is fetched by that path.
    demo.server.stateOf<FakeAttachmentsState>().files.insert(QStringLiteral("a-review-picture"),
                                                             groupPicture());
    group.avatarUrl = QStringLiteral("/v1/attachments/a-review-picture/download");
    Json &link = demo.chats.addInvite(reviewId, QStringLiteral("inv-review-link"));
    // Two of five uses are spent, so the link shows partial use and still has three left.
    link["label"] = "Для подрядчиков";
    link["maxUses"] = 5;
    link["usedCount"] = 2;
    demo.chats.addInvite(reviewId, QStringLiteral("inv-review-mail"),
                         QStringLiteral("partner@studio.example"));

    // Public, owned by Вера: the demo person is a plain member.
    QList<FakeChatMember> coffee;
    // Two passes put the owner first and the demo person second, whatever the order of `people`.
    // The owner's entry is built anew to change the role.
    for (const FakeChatMember &member : people) {
        if (member.userId == u"u3")
            coffee.append({member.userId, member.displayName, QStringLiteral("owner")});
    }
    coffee.append({me.userId, me.displayName, QStringLiteral("member")});
    for (const FakeChatMember &member : people) {
        // The remaining colleagues keep the roles they came with.
        if (member.userId != u"u3")
            coffee.append(member);
    }
    const QString coffeeId = QStringLiteral("c-coffee");
    demo.messages.addChat(coffeeId, demoMemberIds(coffee));
    FakeChatRecord &club =
        demo.chats.addChat(coffeeId, QStringLiteral("group"), kDemoPublicGroupTitle, coffee);
    club.accessType = QStringLiteral("public");
    // Two hours older than the private group's 30, so it sorts below it by activity.
    club.lastActivityAt = now - std::chrono::hours(32);
    club.extra["lastMessage"] = nullptr;
}

} // namespace quillora::test
