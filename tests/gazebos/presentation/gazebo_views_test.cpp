// The rules of the small gazebo views: the invitation card's state, the presence strip's
// geometry and initials, the recording mark's duration and ticking, the switch confirmation over
// the overlay service, and the activity a group's gazebo action follows.

#include "fake_clock.h"
#include "fake_overlays.h"
#include "features/gazebos/domain/gazebo_outcome_texts.h"
#include "features/gazebos/domain/gazebo_recording_source.h"
#include "features/gazebos/presentation/gazebo_activity_watch.h"
#include "features/gazebos/presentation/gazebo_call_switch_confirmation.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"
#include "features/gazebos/presentation/gazebo_presence_geometry.h"
#include "features/gazebos/presentation/gazebo_recording_indicator_model.h"
#include "gazebos/data/gazebo_store_fixture.h"
#include "pending.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// --- invitation card -------------------------------------------------------------------------

const Instant kNow = Instant::fromMillis(1'767'225'600'000);

// The defaults describe a live invitation read by its recipient, ten minutes before expiry, with a
// controller at hand and nothing running. Each case then changes just the field it is about.
GazeboInvitationCardInputs invitation(GazeboInvitationState state = GazeboInvitationState::active,
                                      Instant expiresAt = kNow + 10min)
{
    GazeboInvitationCardInputs in;
    in.invitation.invitationId = QStringLiteral("i1");
    in.invitation.gazeboId = QStringLiteral("g1");
    in.invitation.gazeboTitle = QStringLiteral("Планёрка");
    // Differs from senderName below on purpose: a status line built from the payload would not
    // match the "Анна Петрова" lines expected in the table.
    in.invitation.inviterDisplayName = QStringLiteral("Анна из приглашения");
    in.invitation.expiresAt = expiresAt;
    in.invitation.state = state;
    // The time is an input of the card, not read from a clock, so a case can put the expiry
    // exactly on it.
    in.now = kNow;
    in.senderId = QStringLiteral("ann");
    in.senderName = QStringLiteral("Анна Петрова");
    in.ownUserId = QStringLiteral("bob"); // the recipient reads it
    in.controllerPresent = true;
    return in;
}

// Turns the reader into the sender by making both ids equal. It works on a copy, so inCall can
// serve as the recipient's case and the sender's case in one table.
GazeboInvitationCardInputs sentByMe(GazeboInvitationCardInputs in)
{
    in.ownUserId = in.senderId;
    return in;
}

// One row of the table. actionLabel is compared only when showAction is true. actionEnabled is
// compared in every row and does not follow visibility: an own live card has no action and still
// reports true.
struct CardCase {
    const char *name;
    GazeboInvitationCardInputs inputs;
    const char *statusLine;
    bool isError;
    bool showAction;
    const char *actionLabel; // when shown
    bool busy;
    bool actionEnabled;
};

// Pins which input wins when several apply. An error replaces the line of the state, being in the
// call beats a passed expiry, and a revoked invitation stays revoked however far ahead its expiry
// lies.
TEST(GazeboInvitationCardState, TheEightStatesAndTheirEdges)
{
    auto busy = invitation();
    busy.busy = true;
    auto failed = invitation();
    // This text must not reach the card: the row expects the general "Не удалось подключиться к
    // беседке" with the action renamed to "Повторить".
    failed.error = QStringLiteral("Нет соединения");
    auto acceptedHere = invitation();
    acceptedHere.acceptedHere = true;
    auto inCall = invitation();
    inCall.inThisCall = true;
    // The state still says active, but the expiry lies one second back. With inThisCall set, the
    // card must offer the way back to the call instead of reporting the expiry.
    auto expiredInCall = invitation(GazeboInvitationState::active, kNow - 1s);
    expiredInCall.inThisCall = true;
    auto noController = invitation();
    // Sets busy, acceptedHere and error together. Without a controller all three must be ignored:
    // the plain invitation line, no error, not busy, and an action that is visible but disabled.
    noController.controllerPresent = false;
    noController.busy = true;
    noController.acceptedHere = true;
    noController.error = QStringLiteral("Сессия истекла");
    auto fullGazebo = invitation();
    // The wording for a full gazebo passes through unchanged, unlike the connection error above,
    // while the action still becomes a retry.
    fullGazebo.error = gazebo_texts::kGazeboFull;
    // A revoked invitation with an error shows the error's line and isError, yet gets no action,
    // because the state leaves nothing to retry.
    auto failedRevoked = invitation(GazeboInvitationState::revoked);
    failedRevoked.error = gazebo_texts::kSessionExpired;

    // The expiry moment itself counts as expired: the row with expiresAt equal to kNow expects the
    // "no longer valid" line although its state is still active.
    const CardCase cases[] = {
        // The Part's eight states.
        {"own, live", sentByMe(invitation()), "Вы отправили приглашение", false, false, "", false, true},
        {"recipient, live", invitation(), "Анна Петрова приглашает вас присоединиться", false, true,
         "Подключиться", false, true},
        {"accept running", busy, "Анна Петрова приглашает вас присоединиться", false, true,
         "Подключиться", true, false},
        {"last accept failed", failed, "Не удалось подключиться к беседке", true, true, "Повторить",
         false, true},
        {"accepted here, recipient", acceptedHere, "Приглашение принято", false, true, "Подключиться",
         false, true},
        {"accepted by state, sender", sentByMe(invitation(GazeboInvitationState::accepted)),
         "Приглашение принято", false, false, "", false, true},
        {"in the call, recipient", inCall, "Вы вошли в беседку", false, true, "Вернуться в звонок",
         false, true},
        {"in the call, sender", sentByMe(inCall), "Вы вошли в беседку", false, false, "", false, true},
        {"revoked", invitation(GazeboInvitationState::revoked), "Приглашение отозвано", false, false,
         "", false, true},
        {"expired state", invitation(GazeboInvitationState::expired),
         "Приглашение больше не действует", false, false, "", false, true},
        {"declined", invitation(GazeboInvitationState::declined), "Приглашение больше не действует",
         false, false, "", false, true},
        // Edges.
        {"expiry passed while shown", invitation(GazeboInvitationState::active, kNow),
         "Приглашение больше не действует", false, false, "", false, true},
        {"revoked with a future expiry", invitation(GazeboInvitationState::revoked, kNow + 1h),
         "Приглашение отозвано", false, false, "", false, true},
        {"in the call although expired", expiredInCall, "Вы вошли в беседку", false, true,
         "Вернуться в звонок", false, true},
        {"no controller: shown, disabled, nothing reported", noController,
         "Анна Петрова приглашает вас присоединиться", false, true, "Подключиться", false, false},
        {"capacity error keeps its wording", fullGazebo, "В беседке нет свободных мест", true, true,
         "Повторить", false, true},
        {"an error replaces every state's line", failedRevoked, "Сессия истекла", true, false, "",
         false, true},
    };
    for (const CardCase &c : cases) {
        SCOPED_TRACE(c.name);
        const GazeboInvitationCardState card = gazeboInvitationCardState(c.inputs);
        EXPECT_EQ(card.statusLine, QString::fromUtf8(c.statusLine));
        EXPECT_EQ(card.isError, c.isError);
        EXPECT_EQ(card.showAction, c.showAction);
        if (c.showAction)
            EXPECT_EQ(card.actionLabel, QString::fromUtf8(c.actionLabel));
        // Compared in every row, so the label must be filled in even while the card is not busy.
        EXPECT_EQ(card.busyLabel, QStringLiteral("Подключаем…"));
        EXPECT_EQ(card.busy, c.busy);
        EXPECT_EQ(card.actionEnabled, c.actionEnabled);
        EXPECT_EQ(card.gazeboTitle, QStringLiteral("Планёрка"));
        // Both keys are built from the invitation id, here i1, so two cards in one chat get
        // different keys.
        EXPECT_EQ(card.cardKey, QStringLiteral("gazebo-invitation-i1"));
        EXPECT_EQ(card.actionKey, QStringLiteral("gazebo-invitation-accept-i1"));
    }
}

// Who sent it is the message's attributed sender, never the payload.
TEST(GazeboInvitationCardState, TheSenderComesFromTheMessageNotThePayload)
{
    // The inviter's name falls back in steps: the message's sender name, then the payload's name,
    // then "Участник". A blank name counts as missing at both steps, as the rows with "  " and " "
    // show.
    const struct {
        const char *name;
        const char *senderId;
        std::optional<QString> senderName;
        std::optional<QString> ownUserId;
        const char *payloadName;
        bool sentByMe;
        const char *inviter;
    } cases[] = {
        {"payload names another person", "ann", QStringLiteral("Анна"), QStringLiteral("bob"),
         "Директор", false, "Анна"},
        {"sender without a name", "ann", std::nullopt, QStringLiteral("bob"), "Анна из приглашения",
         false, "Анна из приглашения"},
        {"sender with a blank name", "ann", QStringLiteral("  "), QStringLiteral("bob"), "Анна П.",
         false, "Анна П."},
        {"nobody named anywhere", "ann", std::nullopt, QStringLiteral("bob"), " ", false, "Участник"},
        {"own message", "bob", QStringLiteral("Боб"), QStringLiteral("bob"), "Анна", true, "Боб"},
        {"signed out", "bob", QStringLiteral("Боб"), std::nullopt, "Боб", false, "Боб"},
        {"sender unknown", "", QStringLiteral("Боб"), QStringLiteral(""), "Боб", false, "Боб"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the live recipient card and overwrites the identity fields only, so a
        // difference in the result comes from them.
        GazeboInvitationCardInputs in = invitation();
        in.senderId = QString::fromUtf8(c.senderId);
        in.senderName = c.senderName;
        in.ownUserId = c.ownUserId;
        in.invitation.inviterDisplayName = QString::fromUtf8(c.payloadName);
        const GazeboInvitationCardState card = gazeboInvitationCardState(in);
        // Equal ids are not enough: in the last row both are empty and the card must not count as
        // the reader's own. A signed-out reader owns no message either.
        EXPECT_EQ(card.sentByMe, c.sentByMe);
        EXPECT_EQ(card.inviterName, QString::fromUtf8(c.inviter));
        // Holds as a plain opposite because each case here is a live invitation outside the call;
        // in other states a recipient may have no action as well.
        EXPECT_EQ(card.showAction, !c.sentByMe);
        if (!c.sentByMe)
            EXPECT_EQ(card.statusLine, card.inviterName + QStringLiteral(" приглашает вас присоединиться"));
    }
}

// --- presence strip --------------------------------------------------------------------------

TEST(GazeboPresenceLayout, GeometryForOneThreeAndFivePeople)
{
    // Each circle covers part of the one before, so the step is size minus overlap and the width
    // is (circles - 1) * step + size. The overflow circle counts as one: five people at 30 with
    // overlap 9 give three avatars plus "+2", so 3 * 21 + 30 = 93.
    const struct {
        int count;
        double size;
        double overlap;
        int visible;
        bool overflow;
        double width;
        double overflowFont;
        const char *overflowText;
    } cases[] = {
        {0, 30, 9, 0, false, 0, 11, ""},
        {1, 30, 9, 1, false, 30, 11, ""},
        {3, 30, 9, 3, false, 2 * 21 + 30, 11, ""},
        {5, 30, 9, 3, true, 3 * 21 + 30, 11, "+2"},
        {1, 22, 7, 1, false, 22, 9, ""},
        {3, 22, 7, 3, false, 2 * 15 + 22, 9, ""},
        {5, 22, 7, 3, true, 3 * 15 + 22, 9, "+2"},
        {4, 24, 7, 3, true, 3 * 17 + 24, 9, "+1"}, // 24 is not above 24
        {120, 25, 7, 3, true, 3 * 18 + 25, 11, "+117"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 people at %2").arg(c.count).arg(c.size).toStdString());
        const GazeboPresenceLayout layout = gazeboPresenceLayout(c.count, c.size, c.overlap);
        EXPECT_EQ(layout.visibleCount, c.visible);
        EXPECT_EQ(layout.overflow, c.overflow);
        EXPECT_DOUBLE_EQ(layout.stackWidth, c.width);
        // With nobody present the strip takes no height, just as its width is 0, while dot and
        // font sizes are still computed from the avatar size.
        EXPECT_DOUBLE_EQ(layout.stackHeight, c.count == 0 ? 0 : c.size);
        EXPECT_DOUBLE_EQ(layout.dotSize, 0.27 * c.size);
        EXPECT_DOUBLE_EQ(layout.overflowFontSize, c.overflowFont);
        EXPECT_EQ(layout.overflowText, QLatin1String(c.overflowText));
        EXPECT_EQ(layout.accessibleName, QStringLiteral("%1 в беседке").arg(c.count));
        // The first is leftmost; each later one a step to the right (and over the one before);
        // the last visible one (or the overflow circle) ends at the right edge.
        for (int i = 0; i < layout.visibleCount; ++i)
            EXPECT_DOUBLE_EQ(layout.xOf(i), i * (c.size - c.overlap));
        // Skipped for an empty strip, where the last index would be -1. With overflow the last
        // circle sits at index visibleCount: at 30 and 9 it starts at 3 * 21 = 63 and ends at 93.
        if (layout.visibleCount > 0) {
            const int last = layout.overflow ? layout.visibleCount : layout.visibleCount - 1;
            EXPECT_DOUBLE_EQ(layout.xOf(last) + c.size, layout.stackWidth);
        }
    }
    // NaN compares false with every number, so a plain "size > 24" test would choose the small
    // font here. The layout must give 11 instead.
    EXPECT_DOUBLE_EQ(gazeboPresenceLayout(5, std::nan(""), 9).overflowFontSize, 11);
}

// The initials are the first characters of the first two words in upper case; a third word is
// ignored, and a hyphen or dot does not split. A character here is what the reader sees: an emoji
// joined from several code points must stay whole.
TEST(GazeboPresenceLayout, ParticipantInitialsSplitOnWhiteSpaceOnly)
{
    const struct {
        std::optional<QString> name;
        const char *initials;
    } cases[] = {
        {std::nullopt, "?"},
        {QStringLiteral(""), "?"},
        {QStringLiteral("   \t "), "?"},
        {QStringLiteral("анна"), "А"},
        {QStringLiteral("анна мария смирнова"), "АМ"},
        {QStringLiteral("  Иван   Петров "), "ИП"},
        {QStringLiteral("Иван-Петров"), "И"},
        {QStringLiteral("anna.smith"), "A"},
        {QStringLiteral("👩‍💻 Кодер"), "👩‍💻К"},
        {QStringLiteral("👨‍👩‍👧семья"), "👨‍👩‍👧"},
        {QStringLiteral("Анна\u00A0Смирнова"), "АС"}, // a no-break space is white space too
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(gazeboParticipantInitials(c.name), QString::fromUtf8(c.initials));
    }
}

TEST(GazeboPresenceLayout, TheQmlGeometryFollowsItsInputs)
{
    GazeboPresenceGeometry geometry;
    // Counts the signals of the four setter calls below. The second setOverlap(7) changes nothing
    // and must stay silent, which leaves three.
    QSignalSpy changes(&geometry, &GazeboPresenceGeometry::changed);
    geometry.setCount(5);
    geometry.setAvatarSize(22);
    geometry.setOverlap(7);
    geometry.setOverlap(7);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(geometry.visibleCount(), 3);
    // Three avatars and the overflow circle: 3 * 15 + 22 = 67, with the third avatar at 2 * 15 =
    // 30.
    EXPECT_DOUBLE_EQ(geometry.stackWidth(), 3 * 15 + 22);
    EXPECT_EQ(geometry.overflowText(), QStringLiteral("+2"));
    EXPECT_DOUBLE_EQ(geometry.xOf(2), 30);
    // QML hands over a plain string, so a null one has to read like a missing name.
    EXPECT_EQ(geometry.initialsOf(QString()), QStringLiteral("?"));
}

// --- recording mark --------------------------------------------------------------------------

TEST(GazeboRecordingDuration, ElapsedTextNeverNegativeHoursUnpadded)
{
    const Instant start = kNow;
    const struct {
        Duration elapsed;
        const char *text;
    } cases[] = {
        {0s, "00:00"},
        {999ms, "00:00"},
        {7min + 5s, "07:05"},
        {59min + 59s, "59:59"},
        {1h, "1:00:00"},
        {1h + 2min + 9s, "1:02:09"},
        {12h + 0min + 1s, "12:00:01"},
        {101h, "101:00:00"},
        {-3s, "00:00"}, // a start slightly in the future (clock skew)
        {-2h, "00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The first argument is the current time and the second the start. Parts of a second are
        // cut off, so 999 ms still reads 00:00, and the hours appear from the first full hour and
        // grow past two digits.
        EXPECT_EQ(gazeboRecordingDuration(start + c.elapsed, start), QLatin1String(c.text));
    }
}

TEST(GazeboRecordingTicker, RepaintsEverySecondFromTheClockAndStopsWithoutAStart)
{
    FakeClock clock;
    GazeboRecordingTicker ticker(clock);
    // Without a start there is no text and no timer waiting in the clock, so an idle mark causes
    // no wakeups.
    EXPECT_FALSE(ticker.running());
    EXPECT_EQ(ticker.duration(), QString());
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Begins two ticks before the full hour, so the ticks below cross from the minutes form to the
    // hours form.
    ticker.setStartedAt(clock.now() - 59min - 58s);
    EXPECT_TRUE(ticker.running());
    EXPECT_EQ(ticker.duration(), QStringLiteral("59:58"));
    clock.advance(1s);
    EXPECT_EQ(ticker.duration(), QStringLiteral("59:59"));
    clock.advance(1s);
    EXPECT_EQ(ticker.duration(), QStringLiteral("1:00:00"));

    // Computed, not counted: a jump of the wall clock shows at the next tick.
    clock.setNow(clock.now() + 2min + 9s);
    // The text was 1:00:00; the jump adds 2:09 and this tick one second, which makes 1:02:10. A
    // ticker that counted its ticks would show 1:00:01.
    clock.advance(1s);
    EXPECT_EQ(ticker.duration(), QStringLiteral("1:02:10"));

    // A start in the future reads 00:00 until it is reached.
    ticker.setStartedAt(clock.now() + 5s);
    EXPECT_EQ(ticker.duration(), QStringLiteral("00:00"));
    // The start lay five seconds ahead, so six seconds later one second has elapsed. The timer
    // must keep running through the time when the text stands at 00:00.
    clock.advance(6s);
    EXPECT_EQ(ticker.duration(), QStringLiteral("00:01"));

    // Clearing the start must also cancel the waiting timer, which the pending count below checks.
    ticker.setStartedAt(std::nullopt);
    EXPECT_FALSE(ticker.running());
    EXPECT_EQ(ticker.duration(), QString());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

class FakeRecording final : public GazeboRecordingSource {
public:
    bool recordingActive() const override { return active; }
    std::optional<Instant> recordingStartedAt() const override { return startedAt; }
    // Both values are stored before the signal, so a listener that reads them back from its slot
    // sees the new pair and not a mix of old and new.
    void set(bool isActive, std::optional<Instant> at)
    {
        active = isActive;
        startedAt = at;
        emit changed();
    }
    bool active = false;
    std::optional<Instant> startedAt;
};

TEST(GazeboRecordingIndicatorModel, ShowsOnlyAnActiveRecordingWithAKnownStart)
{
    FakeClock clock;
    FakeRecording recording;
    GazeboRecordingIndicatorModel indicator(&recording, clock);
    QSignalSpy changes(&indicator, &GazeboRecordingIndicatorModel::changed);
    EXPECT_FALSE(indicator.shown());

    recording.set(true, std::nullopt); // active, start not known
    EXPECT_FALSE(indicator.shown());
    // A hidden mark must not tick, even though the recording itself is active.
    EXPECT_EQ(clock.pendingTimers(), 0);

    recording.set(true, clock.now() - 7min - 4s);
    EXPECT_TRUE(indicator.shown());
    EXPECT_EQ(indicator.duration(), QStringLiteral("07:04"));
    clock.advance(1s);
    EXPECT_EQ(indicator.duration(), QStringLiteral("07:05"));

    // Both conditions are needed. The start is known here but the recording has ended, so the mark
    // hides and its timer goes away.
    recording.set(false, clock.now()); // a start without an active recording
    EXPECT_FALSE(indicator.shown());
    EXPECT_EQ(clock.pendingTimers(), 0);
    // A lower bound: the three set() calls must be noticed, while the exact number of signals is
    // left open.
    EXPECT_GE(changes.count(), 3);

    // A null source is allowed and means that there is nothing to show.
    GazeboRecordingIndicatorModel withoutController(nullptr, clock);
    EXPECT_FALSE(withoutController.shown());
}

// --- switch confirmation ---------------------------------------------------------------------

TEST(GazeboCallSwitchConfirmation, OnlyTheConfirmButtonAnswersYes)
{
    // The answer must be a bool holding true. QVariant's own toBool() would also turn the text
    // "true" and the number 1 into true, so the last two rows need a check of the type.
    const struct {
        const char *name;
        std::optional<QVariant> answer;
        bool confirmed;
    } cases[] = {
        {"confirm", QVariant(true), true},
        {"cancel", QVariant(false), false},
        {"dismissed (barrier, Escape, close button)", std::nullopt, false},
        {"an odd value", QVariant(QStringLiteral("true")), false},
        {"a number", QVariant(1), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh overlay service for each case, so the count of one modal below belongs to this
        // question alone.
        FakeOverlays overlays;
        overlays.scriptModal(c.answer);
        // The current title carries its own quotes and a text that looks like a placeholder.
        // Filling in the titles one after the other could replace that text with the second title;
        // the message must show it as it is.
        EXPECT_EQ(test::waitFor(showGazeboCallSwitchConfirmation(
                      overlays, QStringLiteral("«Кухня» {target}"), QStringLiteral("Планёрка"))),
                  c.confirmed);
        // Stops the test here when no modal was opened, since at(0) below needs one.
        ASSERT_EQ(overlays.modals().size(), 1);
        const ModalRequest &request = overlays.modals().at(0);
        EXPECT_EQ(request.source, gazeboCallSwitchDialogSource());
        EXPECT_EQ(request.properties.value(QStringLiteral("message")).toString(),
                  QStringLiteral("Вы сейчас в ««Кухня» {target}». Завершить его и подключиться к "
                                 "«Планёрка»?"));
    }
}

TEST(GazeboCallSwitchConfirmation, WaitsForTheAnswer)
{
    FakeOverlays overlays;
    overlays.holdAnswers(true);
    Pending<bool> asking(showGazeboCallSwitchConfirmation(overlays, QStringLiteral("А"),
                                                          QStringLiteral("Б")));
    // Gives the coroutine the chance to finish too early; without it the check below could pass
    // merely because nothing had run yet.
    drainEventLoop();
    EXPECT_FALSE(asking.isDone());
    overlays.answerConfirm(true);
    ASSERT_TRUE(asking.waitDone());
    EXPECT_TRUE(asking.value());
}

// --- activity of a group's gazebo ------------------------------------------------------------

class GazeboActivityWatchTest : public GazeboStoreFixture {};

// Drives the watch through a real store and server events. Both gazebos are seeded and loaded
// first, so a change in the other one does reach the store and the watch has to filter it out.
TEST_F(GazeboActivityWatchTest, FollowsTheStoreForItsGazeboOnly)
{
    const QString g = seed(QStringLiteral("Группа"), 1);
    const QString other = seed(QStringLiteral("Другая"), 2);
    load();

    GazeboActivityWatch watch;
    QSignalSpy changes(&watch, &GazeboActivityWatch::participantsChanged);
    watch.setGazeboId(g);
    watch.setStore(store.get());
    EXPECT_EQ(watch.count(), 0);
    EXPECT_TRUE(watch.participants().isEmpty());

    // The first person to join turns the join button into the strip.
    deliver(state.join(g, FakeGazebosState::participant("ann", "Анна", h.clock.now())));
    ASSERT_EQ(watch.count(), 1);
    deliver(state.join(g, FakeGazebosState::participant("bob", "", h.clock.now() + 1s)));
    // Taken after both joins, so the comparison below covers the delivery for the other gazebo and
    // nothing else.
    const int before = changes.count();
    deliver(state.join(other, FakeGazebosState::participant("cat", "Кот", h.clock.now())));
    EXPECT_EQ(changes.count(), before); // another gazebo's change is not this watch's
    const QVariantList people = watch.participants();
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people.at(0).toMap().value("userId"), "ann");
    EXPECT_EQ(people.at(0).toMap().value("displayName"), "Анна");
    EXPECT_EQ(people.at(1).toMap().value("userId"), "bob");

    // People are removed by user id, and the count must come back to 0, the same value as before
    // the first join.
    deliver(state.leave(g, "ann"));
    deliver(state.leave(g, "bob"));
    EXPECT_EQ(watch.count(), 0);

    // Detaching with null is allowed and must leave the watch without a store.
    watch.setStore(nullptr);
    EXPECT_EQ(watch.store(), nullptr);
}

} // namespace
