// The bubble's smaller parts: thread labels, live emoji, reactions, the link opener and the
// recording summary's target.

#include "conversation_messages.h"
#include "fake_overlays.h"
#include "event_loop.h"
#include "recording_url_opener.h"

#include "features/chats/presentation/chat_row_presenter.h"
#include "features/conversation/presentation/bubble/emoji_animation_asset.h"
#include "features/conversation/presentation/bubble/gzip_inflate.h"
#include "features/conversation/presentation/bubble/live_emoji_controller.h"
#include "features/conversation/presentation/bubble/message_link_opener.h"
#include "features/conversation/presentation/bubble/reaction_chip_list.h"
#include "features/conversation/presentation/bubble/reaction_counters.h"
#include "features/conversation/presentation/bubble/recording_summary_card.h"
#include "features/conversation/presentation/bubble/thread_labels.h"
#include "features/messages/domain/message_reactions.h"

#include <QFile>

#include <rlottie.h>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Russian picks the word form by the last digits: 1, 21 and 101 take one form, 2 and 22 another, 5
// a third. Numbers ending in 11 or 12 go with the third form, so 111 and 112 must not follow 101
// and 22. Zero has wording of its own.
TEST(ThreadLabels, RepliesCount)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "Нет ответов"},  {1, "1 ответ"},     {2, "2 ответа"},     {5, "5 ответов"},
        {11, "11 ответов"},  {21, "21 ответ"},   {22, "22 ответа"},   {101, "101 ответ"},
        {111, "111 ответов"}, {112, "112 ответов"},
    };
    for (const auto &[count, label] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(threadRepliesLabel(count), QString::fromUtf8(label));
    }
}

// Turns a wall clock reading in the given zone into an instant. The parsed value supplies only its
// date and time parts, which are then combined with that zone, so 10:00 means 10:00 there.
Instant at(const char *local, const QTimeZone &zone)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return Instant::fromMillis(QDateTime(time.date(), time.time(), zone).toMSecsSinceEpoch());
}

// Both moments and the label use the zone named in the row, not the zone of the machine that runs
// the test.
TEST(ThreadLabels, AgoInAPinnedZoneAndAcrossDaylightSaving)
{
    const QTimeZone moscowZone("Europe/Moscow");
    const QTimeZone berlin("Europe/Berlin");
    struct Case {
        const char *name;
        const char *last;
        const char *now;
        // Held by reference, so the zones are declared before the table and must live as long as
        // it does.
        const QTimeZone &zone;
        const char *label;
    };
    // Under an hour the elapsed time counts, even over midnight: 23:50 to 00:30 reads as 40
    // minutes. After that the calendar date counts: 22:00 to 09:00 is 11 hours, yet it reads as
    // yesterday.
    const Case cases[] = {
        {"59 s", "2026-03-05 10:00:00", "2026-03-05 10:00:59", moscowZone, "только что"},
        {"59 min", "2026-03-05 10:00:00", "2026-03-05 10:59:00", moscowZone, "59 мин"},
        {"2 h 59 min", "2026-03-05 10:00:00", "2026-03-05 12:59:00", moscowZone, "2 ч"},
        {"23:50 seen at 00:30", "2026-03-04 23:50:00", "2026-03-05 00:30:00", moscowZone, "40 мин"},
        {"22:00 seen at 09:00", "2026-03-04 22:00:00", "2026-03-05 09:00:00", moscowZone, "вчера"},
        {"two days back", "2026-03-03 10:00:00", "2026-03-05 10:00:00", moscowZone, "03.03"},
        // 29 March 2026: Berlin moves to summer time; that day has 23 hours.
        {"the day after spring forward", "2026-03-28 23:30:00", "2026-03-30 00:10:00", berlin, "28.03"},
        {"yesterday across spring forward", "2026-03-29 00:30:00", "2026-03-30 00:10:00", berlin, "вчера"},
        {"yesterday across fall back", "2026-10-25 00:30:00", "2026-10-26 23:50:00", berlin, "вчера"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock change rows rule out counting in blocks of 24 hours. From 23:30 on 28 March to
        // 00:10 on 30 March only 23 h 40 min pass, but two dates, so the date is shown. From 00:30
        // on 25 October to 23:50 on the 26th it is 48 h 20 min, and still yesterday.
        EXPECT_EQ(threadAgo(at(c.last, c.zone), at(c.now, c.zone), c.zone), QString::fromUtf8(c.label));
    }
}

// A small catalogue with one entry of each sort: with tones, without them, with the flag left out,
// and with FE0F in the key. The last entry has neither key nor name; it is skipped and does not
// spoil the rest, which leaves 5 of 6.
AnimatedEmojiCatalogue catalogue()
{
    return AnimatedEmojiCatalogue::fromJson(R"({"emoji": [
        {"key": "1f44d", "name": "thumbsUp", "tones": true},
        {"key": "1f44b", "name": "wave", "tones": true},
        {"key": "2764_fe0f", "name": "redHeart", "tones": false},
        {"key": "1f600", "name": "smile"},
        {"key": "270c_fe0f", "name": "victory", "tones": true},
        {"bad": 1}]})");
}

// The asset is the catalogue name, followed by the tone when the emoji has one: wave with the
// medium tone gives waveMedium. A tone on an entry that does not offer tones gives no asset at
// all, rather than the untoned animation.
TEST(EmojiAnimationAsset, NamesByKeyAndTone)
{
    const AnimatedEmojiCatalogue c = catalogue();
    EXPECT_EQ(c.size(), 5);
    struct Case {
        const char *name;
        QString text;
        std::optional<QString> asset;
    };
    // Spaces around the emoji are ignored. FE0F has to match when there is no tone, so the bare
    // heart finds nothing. With a tone it may be missing: the toned victory hand has no FE0F, but
    // still finds the key 270c_fe0f.
    const Case cases[] = {
        {"plain", QStringLiteral(" 😀 "), QStringLiteral("smile")},
        {"heart with FE0F", QStringLiteral("❤️"), QStringLiteral("redHeart")},
        {"heart without FE0F", QStringLiteral("❤"), std::nullopt},
        {"wave medium", QStringLiteral("👋🏽"), QStringLiteral("waveMedium")},
        {"thumbs light", QStringLiteral("👍🏻"), QStringLiteral("thumbsUpLight")},
        {"thumbs dark", QStringLiteral("👍🏿"), QStringLiteral("thumbsUpDark")},
        {"tone found through FE0F", QStringLiteral("✌🏼"), QStringLiteral("victoryMediumLight")},
        {"a base without variants", QStringLiteral("😀🏽"), std::nullopt},
        {"unknown", QStringLiteral("🦜"), std::nullopt},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        EXPECT_EQ(emojiAnimationAsset(cs.text, c), cs.asset);
    }
    // A key is made of the code points in lower case hex, joined with underscores, and FE0F is
    // part of it.
    EXPECT_EQ(AnimatedEmojiCatalogue::keyOf(QStringLiteral("❤️")), "2764_fe0f");
    EXPECT_EQ(emojiAnimationPath(QStringLiteral("wave")), "assets/emoji/wave.json.gz");
}

// Stands in for a view that holds one emoji. The controller's callback captures this, so a rig
// must stay where it was created and not be copied or moved.
struct LiveEmojiRig {
    // The messages already asked about. It is shared so that several controllers of one view can
    // use the same record, as the recycling test does.
    std::shared_ptr<QSet<QString>> asked = std::make_shared<QSet<QString>>();
    QStringList questions;
    // Messages that may still play by themselves. QSet::remove answers true just the first time,
    // so each id can be claimed once.
    QSet<QString> fresh{QStringLiteral("m1"), QStringLiteral("m2")};
    // Declared last because members are initialised in order and this one needs the shared set.
    // The callback logs each question before it answers, so the tests can count the questions
    // apart from the answers.
    LiveEmojiController controller{asked, [this](const QString &id) {
                                       questions << id;
                                       return fresh.remove(id);
                                   }};
    // The emoji spans 100 to 168 in a view that spans 0 to 600, so it is fully inside. In
    // outOfView it spans 700 to 768, entirely below the lower edge.
    void inView() { controller.geometry(true, 100, 168, 0, 600); }
    void outOfView() { controller.geometry(true, 700, 768, 0, 600); }
};

// Autoplay needs two events, coming into view and being loaded. The question is asked on the first
// sight of the emoji, before the animation is loaded, and the start waits for the loading.
TEST(LiveEmojiController, AsksOnceWhenFirstVisibleAndPlaysOnceLoaded)
{
    LiveEmojiRig rig;
    rig.controller.show(QStringLiteral("m1"), QStringLiteral("thumbsUp"));
    rig.outOfView();
    EXPECT_TRUE(rig.questions.isEmpty());
    rig.controller.geometry(false, 0, 0, 0, 600); // not laid out yet
    EXPECT_TRUE(rig.questions.isEmpty());
    rig.inView();
    EXPECT_EQ(rig.questions, QStringList{"m1"});
    EXPECT_FALSE(rig.controller.playing()); // pending until loaded
    rig.controller.loaded();
    EXPECT_TRUE(rig.controller.playing());
    rig.inView();
    EXPECT_EQ(rig.questions, QStringList{"m1"});
    // Scrolled away while playing: stopped on the last frame; back again: still.
    rig.outOfView();
    // Leaving the view ends the playback at once, without a call to finished(), and leaves the
    // last frame in place.
    EXPECT_FALSE(rig.controller.playing());
    EXPECT_TRUE(rig.controller.atLastFrame());
    rig.inView();
    EXPECT_FALSE(rig.controller.playing());
    // A tap plays the animation again although the one autoplay has been spent.
    rig.controller.tap();
    EXPECT_TRUE(rig.controller.playing());
    rig.controller.finished();
    EXPECT_TRUE(rig.controller.atLastFrame());
}

// Animations are switched off before the message is shown, so neither autoplay nor a tap may start
// one. The claim is still taken from the set, so this message cannot claim autoplay a second time.
TEST(LiveEmojiController, ReducedMotionShowsTheGlyphAndIgnoresTaps)
{
    LiveEmojiRig rig;
    rig.controller.setAnimationsOff(true);
    rig.controller.show(QStringLiteral("m1"), QStringLiteral("thumbsUp"));
    rig.controller.loaded();
    rig.inView();
    EXPECT_EQ(rig.questions, QStringList{"m1"}); // the claim is used up all the same
    EXPECT_FALSE(rig.controller.playing());
    rig.controller.tap();
    EXPECT_FALSE(rig.controller.playing());
}

TEST(LiveEmojiController, ARecycledDelegateStartsFreshForAnotherMessageOnly)
{
    LiveEmojiRig rig;
    rig.controller.show(QStringLiteral("m1"), QStringLiteral("thumbsUp"));
    // Here loading comes before the emoji is seen, the reverse of the first test; for m2 below it
    // comes after.
    rig.controller.loaded();
    rig.inView();
    rig.controller.finished();
    // The same message with a new text keeps its asked state: no second autoplay.
    rig.controller.show(QStringLiteral("m1"), QStringLiteral("redHeart"));
    rig.controller.loaded();
    rig.inView();
    EXPECT_FALSE(rig.controller.playing());
    EXPECT_EQ(rig.questions, QStringList{"m1"});
    // Another message in the same delegate asks for itself.
    rig.controller.show(QStringLiteral("m2"), QStringLiteral("wave"));
    rig.inView();
    rig.controller.loaded();
    EXPECT_EQ(rig.questions, (QStringList{"m1", "m2"}));
    EXPECT_TRUE(rig.controller.playing());
    // And the first message, shown again in a new delegate of the same view, never asks again.
    LiveEmojiController other(rig.asked, [&rig](const QString &id) { rig.questions << id; return true; });
    // This callback would log the id and agree to play, so an unwanted question would show up as a
    // third entry. The shared set stops the controller before it asks.
    other.show(QStringLiteral("m1"), QStringLiteral("thumbsUp"));
    other.geometry(true, 0, 68, 0, 600);
    EXPECT_EQ(rig.questions, (QStringList{"m1", "m2"}));
}

// The heart is on offer but nobody chose it, so it gets no chip: three counts make three chips.
// The parrot is not on offer, yet it keeps its chip because it has a count.
TEST(ReactionCounters, OrderAndTapRule)
{
    const std::optional<MessageReactions> reactions = MessageReactions::tryFrom(
        Json{{"counts", {{"🦜", 1}, {"🔥", 2}, {"👍", 3}}}, {"currentUserReaction", "🦜"}});
    ASSERT_TRUE(reactions);
    const QStringList choices{QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("🔥")};
    const QList<ReactionChip> chips = reactionChipsOf(*reactions, choices, true);
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0], (ReactionChip{QStringLiteral("👍"), 3, false, QStringLiteral("Поставить такую же"), true}));
    EXPECT_EQ(chips[1], (ReactionChip{QStringLiteral("🔥"), 2, false, QStringLiteral("Поставить такую же"), true}));
    // Not allowed, but the person's own: tapping it takes it back.
    EXPECT_EQ(chips[2], (ReactionChip{QStringLiteral("🦜"), 1, true, QStringLiteral("Ваша реакция"), true}));
    const std::optional<MessageReactions> others = MessageReactions::tryFrom(Json{{"counts", {{"🦜", 1}}}});
    // The same parrot without an own reaction cannot be tapped: it is not among the choices, and
    // there is nothing to take back.
    EXPECT_FALSE(reactionChipsOf(*others, choices, true)[0].tappable);
    // With reacting switched off no chip can be tapped, not even the person's own.
    for (const ReactionChip &chip : reactionChipsOf(*reactions, choices, false))
        EXPECT_FALSE(chip.tappable);
}

// What the chips' model announces when a bubble is given other chips (new counts, or a recycled
// row's next message): only the chips that differ, so the chips' items are kept and rebound;
// chips past the new ones are hidden rather than removed, and shown again for a later message.
TEST(ReactionChipList, AnnouncesOnlyWhatDiffers)
{
    // The tooltip follows the own flag and the chip can always be tapped, so two chips built here
    // differ only in emoji, count or ownership.
    const auto chip = [](const char *emoji, qint64 count, bool own = false) {
        return ReactionChip{QString::fromUtf8(emoji), count, own,
                            own ? QStringLiteral("Ваша реакция") : QStringLiteral("Поставить такую же"),
                            true};
    };
    struct Case {
        const char *name;
        QList<QList<ReactionChip>> before; // shown one after the other
        QList<ReactionChip> after;
        // A transcript of the model's signals in the order they came. Both ends of a range are
        // included, so "changed 0-1" covers two rows.
        const char *announced;
        // Counts the hidden rows too, so it does not fall: going from three chips to one leaves 3
        // rows, two of them hidden.
        int rows;
    };
    // The last row goes through the whole cycle. Two chips are shown, then none, which hides rows
    // 0 and 1. Three new chips then reuse those two rows, announced as changed, and only row 2 is
    // inserted.
    const Case cases[] = {
        {"the same chips", {{chip("👍", 3), chip("🔥", 1)}}, {chip("👍", 3), chip("🔥", 1)}, "", 2},
        {"a count grew", {{chip("👍", 3), chip("🔥", 1)}}, {chip("👍", 3), chip("🔥", 2)}, "changed 1-1", 2},
        {"own reaction taken", {{chip("👍", 3), chip("🔥", 1)}}, {chip("👍", 4, true), chip("🔥", 1)},
         "changed 0-0", 2},
        {"another message, as many chips", {{chip("👍", 3), chip("🔥", 1)}},
         {chip("❤️", 1), chip("😂", 5)}, "changed 0-1", 2},
        {"another message, more chips", {{chip("👍", 3)}}, {chip("👍", 3), chip("🎉", 2), chip("🔥", 1)},
         "inserted 1-2", 3},
        {"another message, fewer chips", {{chip("👍", 3), chip("🎉", 2), chip("🔥", 1)}}, {chip("😮", 1)},
         "changed 0-0, hidden 1-2", 3},
        {"no chips left", {{chip("👍", 3)}}, {}, "hidden 0-0", 1},
        {"first chips", {{}}, {chip("👍", 1, true)}, "inserted 0-0", 1},
        {"chips again, in the hidden rows and one more",
         {{chip("👍", 3), chip("🔥", 1)}, {}}, {chip("👍", 3), chip("❤️", 2), chip("🔥", 1)},
         "changed 0-1, inserted 2-2", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReactionChipList list;
        // Runs before anything is connected, so the transcript holds just the signals of the final
        // change.
        for (const QList<ReactionChip> &chips : c.before)
            list.show(chips);
        QStringList announced;
        QStringList readWrong; // what a view reading the rows as they are announced would get wrong
        QObject::connect(&list, &QAbstractItemModel::dataChanged, &list,
                         [&](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                             // A change that names the presence role alone is taken as hiding; a
                             // change with other roles counts as new content.
                             const bool hiding = roles == QList<int>{ReactionChipList::PresentRole};
                             for (int row = from.row(); row <= to.row(); ++row) {
                                 const bool present = list.data(list.index(row), ReactionChipList::PresentRole).toBool();
                                 // Reads the model from inside the signal, as a view would. The
                                 // new state must therefore be stored before the change is
                                 // announced, or a row would still report its old presence.
                                 if (present != (row < c.after.size()))
                                     readWrong << QStringLiteral("row %1 present %2").arg(row).arg(present);
                             }
                             announced << QStringLiteral("%1 %2-%3")
                                              .arg(hiding ? QStringLiteral("hidden") : QStringLiteral("changed"))
                                              .arg(from.row())
                                              .arg(to.row());
                         });
        QObject::connect(&list, &QAbstractItemModel::rowsInserted, &list,
                         [&](const QModelIndex &, int from, int to) {
                             announced << QStringLiteral("inserted %1-%2").arg(from).arg(to);
                         });
        // No row of the table expects a removal, so one would add its own entry to the transcript
        // and fail the case.
        QObject::connect(&list, &QAbstractItemModel::rowsRemoved, &list,
                         [&](const QModelIndex &, int from, int to) {
                             announced << QStringLiteral("removed %1-%2").arg(from).arg(to);
                         });
        list.show(c.after);
        EXPECT_EQ(announced.join(QStringLiteral(", ")), QString::fromUtf8(c.announced));
        EXPECT_EQ(readWrong.join(QStringLiteral(", ")), QString());
        EXPECT_EQ(list.shown(), c.after);
        // The count covers the visible chips and rowCount() covers the rows kept. After going from
        // three chips to one they are 1 and 3.
        EXPECT_EQ(list.count(), c.after.size());
        ASSERT_EQ(list.rowCount(), c.rows);
        for (int i = 0; i < list.rowCount(); ++i) {
            const QModelIndex at = list.index(i);
            const bool present = i < c.after.size();
            EXPECT_EQ(list.data(at, ReactionChipList::PresentRole).toBool(), present);
            // A hidden row is checked for its absence alone; whatever else it still holds does not
            // matter.
            if (!present)
                continue;
            EXPECT_EQ(list.data(at, ReactionChipList::EmojiRole).toString(), c.after[i].emoji);
            EXPECT_EQ(list.data(at, ReactionChipList::CountRole).toLongLong(), c.after[i].count);
            EXPECT_EQ(list.data(at, ReactionChipList::OwnRole).toBool(), c.after[i].own);
        }
    }
}

// QML hands the chips as the presenter wrote them: a list of maps.
TEST(ReactionChipList, ReadsThePresentersMaps)
{
    // The keys must match those the model reads. The second chip cannot be tapped, so the
    // comparison also covers a false value for that field.
    const QVariantList maps{
        QVariantMap{{QStringLiteral("emoji"), QStringLiteral("👍")}, {QStringLiteral("count"), 2},
                    {QStringLiteral("own"), true}, {QStringLiteral("tooltip"), QStringLiteral("Ваша реакция")},
                    {QStringLiteral("tappable"), true}},
        QVariantMap{{QStringLiteral("emoji"), QStringLiteral("🦜")}, {QStringLiteral("count"), 1},
                    {QStringLiteral("own"), false},
                    {QStringLiteral("tooltip"), QStringLiteral("Поставить такую же")},
                    {QStringLiteral("tappable"), false}}};
    ReactionChipList list;
    list.setChips(maps);
    EXPECT_EQ(list.shown(),
              (QList<ReactionChip>{{QStringLiteral("👍"), 2, true, QStringLiteral("Ваша реакция"), true},
                                   {QStringLiteral("🦜"), 1, false, QStringLiteral("Поставить такую же"), false}}));
    EXPECT_EQ(list.count(), 2);

    // Given a row's presentation, it reads the chips there and follows the next message's.
    RowPresentation presentation;
    ReactionChipList following;
    // The presentation has not been given any values yet, so the list starts empty. From here on
    // the test never touches the list directly: each show() on the presentation has to reach it by
    // itself.
    following.setPresentation(&presentation);
    EXPECT_EQ(following.count(), 0);
    presentation.show({{QStringLiteral("body"), QStringLiteral("text")}, {QStringLiteral("reactions"), maps}});
    EXPECT_EQ(following.shown(), list.shown());
    // An empty reactions list takes the previous message's chips away. Without that, a recycled
    // row would show them under the next message.
    presentation.show({{QStringLiteral("body"), QStringLiteral("text")}, {QStringLiteral("reactions"), QVariantList{}}});
    EXPECT_EQ(following.count(), 0);
}

// In the refused scheme row the system would have said yes, so that toast comes from the opener's
// own check of the address. In the row before it the address is fine and the system's answer
// causes the toast.
TEST(MessageLinkOpener, SaysWhenTheLinkCouldNotBeOpened)
{
    struct Case {
        const char *name;
        const char *url;
        bool handlerAnswers;
        bool toast;
    };
    const Case cases[] = {
        {"opened", "https://example.com", true, false},
        {"the system refuses", "https://example.com", false, true},
        {"a refused scheme", "file:///etc/passwd", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUrlOpener opener;
        opener.setResult(c.handlerAnswers);
        FakeOverlays overlays;
        MessageLinkOpener links(opener, &overlays);
        // Opening is asynchronous; the toasts can be read once it has run to its end.
        test::waitFor(links.open(QUrl(QString::fromLatin1(c.url))));
        EXPECT_EQ(overlays.toasts().size(), c.toast ? 1 : 0);
        if (c.toast) {
            EXPECT_EQ(overlays.lastToast()->message, "Не удалось открыть ссылку");
            EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
        }
    }
    // Gone by the time the system answers: no toast.
    RecordingUrlOpener opener;
    opener.setResult(false);
    FakeOverlays overlays;
    MessageLinkOpener links(opener, &overlays);
    // The second argument is asked whether the caller is still there. It says no here, so the
    // failed opening stays without a toast.
    test::waitFor(links.open(QUrl(QStringLiteral("https://example.com")), [] { return false; }));
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

TEST(RecordingSummaryCard, TargetOfTheNotice)
{
    // Wraps the data in a system message with an empty sender, so the cases differ in their data
    // alone.
    const auto notice = [](Json data) {
        return message("m1", "", moscow("2026-03-05 10:00"),
                       Json{{"type", "system"}, {"version", 1}, {"data", std::move(data)}});
    };
    // The upper case id has to come back exactly as written, since the result is compared with
    // this same text.
    const char *gazebo = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const char *session = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    const Json good{{"event", "recording_summary_ready"}, {"summaryVersion", 1},
                    {"gazeboId", gazebo}, {"sessionId", session}};
    const auto target = RecordingSummaryCard::target(notice(good));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->first, QString::fromLatin1(gazebo));
    EXPECT_EQ(target->second, QString::fromLatin1(session));
    struct Case {
        const char *name;
        Json data;
    };
    // Each bad notice is a copy of the good one with a single value changed, so a refusal can be
    // traced to that value.
    Json v2 = good;
    v2["summaryVersion"] = 2;
    Json badId = good;
    badId["sessionId"] = "not-a-uuid";
    Json otherEvent = good;
    otherEvent["event"] = "member_joined";
    // A number where an id should be must lead to an empty target like the other cases, not to an
    // exception.
    Json numberId = good;
    numberId["gazeboId"] = 5;
    const Case cases[] = {{"version 2", v2}, {"malformed id", badId}, {"other event", otherEvent},
                          {"id of the wrong type", numberId}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RecordingSummaryCard::target(notice(c.data)));
    }
}

} // namespace
} // namespace quillora::test

namespace quillora::test {
namespace {

// Follows the whole path of a bundled animation: emoji to name, name to resource path, then
// unpacking and loading. Each step needs the result of the one before, hence the ASSERTs between
// them.
TEST(AnimatedEmojiAssets, EveryCatalogueEntryIsALottieAnimationThatLoads)
{
    const AnimatedEmojiCatalogue &bundled = AnimatedEmojiCatalogue::bundled();
    // The loop below uses six different base emoji, two of them with a tone as well, so the
    // catalogue needs at least six entries.
    ASSERT_GE(bundled.size(), 6);
    for (const char *emoji : {"👍", "👍🏽", "❤️", "😂", "🎉", "🔥", "👋", "👋🏿"}) {
        SCOPED_TRACE(emoji);
        const std::optional<QString> name = emojiAnimationAsset(QString::fromUtf8(emoji), bundled);
        ASSERT_TRUE(name);
        // The prefix :/ makes QFile read from the resources compiled into the program, not from
        // the disk.
        QFile file(QStringLiteral(":/") + emojiAnimationPath(*name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::optional<QByteArray> json = inflateGzip(file.readAll());
        ASSERT_TRUE(json);
        // rlottie takes the unpacked JSON text. The name serves as the cache key and the last
        // argument turns caching off, so each round parses its own data.
        const std::unique_ptr<rlottie::Animation> animation =
            rlottie::Animation::loadFromData(json->toStdString(), name->toStdString(), "", false);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->totalFrame(), 60u);
    }
    // Data that is not gzip gives an empty optional, which a caller can tell apart from an
    // unpacked empty file.
    EXPECT_FALSE(inflateGzip(QByteArrayLiteral("not gzip")));
}

} // namespace
} // namespace quillora::test
