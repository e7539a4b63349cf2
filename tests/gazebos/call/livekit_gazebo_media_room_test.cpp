// The media room over the media client: its fixed settings, the expired-ticket refusal, the
// events it maps, the participant rows, the screen share it shows, the route and the devices.

#include "features/gazebos/call/gazebo_media_failures.h"
#include "livekit_room_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Only a video track gets a GazeboVideoTrack to show; for audio the last argument is null.
std::shared_ptr<FakeMediaTrack> track(MediaTrackKind kind, MediaTrackSource source, bool local)
{
    return std::make_shared<FakeMediaTrack>(
        kind, source, local,
        kind == MediaTrackKind::video ? std::make_shared<GazeboVideoTrack>() : nullptr);
}

MediaTrackPublication publication(const QString &sid, MediaTrackSource source, bool muted,
                                  std::shared_ptr<MediaTrack> t)
{
    // The kind follows from the source, so the two cannot disagree: microphone and
    // screenShareAudio give audio, and any other source counts as video.
    const MediaTrackKind kind = source == MediaTrackSource::microphone
                                        || source == MediaTrackSource::screenShareAudio
                                    ? MediaTrackKind::audio
                                    : MediaTrackKind::video;
    return MediaTrackPublication{sid, kind, source, muted, std::move(t)};
}

MediaTrackPublication microphone(bool muted, bool local = false)
{
    return publication(QStringLiteral("mic"), MediaTrackSource::microphone, muted,
                       track(MediaTrackKind::audio, MediaTrackSource::microphone, local));
}

// The sid is the same for every screen made here, so tests that give several participants a share
// tell them apart by the track object or the participant, not by the sid.
MediaTrackPublication screen(bool muted, bool local = false)
{
    return publication(QStringLiteral("screen"), MediaTrackSource::screenShareVideo, muted,
                       track(MediaTrackKind::video, MediaTrackSource::screenShareVideo, local));
}

using LiveKitGazeboMediaRoomTest = LiveKitRoomFixture;

// The settings are checked before any connect, because the room hands them to the client when it
// is created. A change to roomOptions() that is meant has to be repeated in the numbers below.
TEST_F(LiveKitGazeboMediaRoomTest, IsMadeWithTheFixedMediaSettings)
{
    const MediaRoomOptions &options = clientRoom.options();
    EXPECT_EQ(options, LiveKitGazeboMediaRoom::roomOptions());
    EXPECT_EQ(options.defaultCamera, (CameraCaptureOptions{1280, 720, 30, 1'700'000, true}));
    EXPECT_EQ(options.defaultScreenShare.width, 1920);
    EXPECT_EQ(options.defaultScreenShare.frameRate, 15);
    EXPECT_EQ(options.defaultScreenShare.maxBitrate, 2'500'000);
    EXPECT_TRUE(options.defaultAudioCapture.echoCancellation);
    EXPECT_TRUE(options.defaultAudioCapture.noiseSuppression);
    EXPECT_TRUE(options.defaultAudioCapture.voiceIsolation);
    EXPECT_TRUE(options.defaultAudioCapture.autoGainControl);
    EXPECT_FALSE(options.defaultAudioCapture.highPassFilter);
    EXPECT_TRUE(options.defaultAudioCapture.typingNoiseDetection);
    EXPECT_FALSE(options.defaultAudioCapture.deviceId);
    EXPECT_EQ(options.videoPublish, (VideoPublishOptions{"vp8", true, true, "vp8", true}));
    EXPECT_EQ(options.audioPublish, (AudioPublishOptions{true, true, false}));
    EXPECT_TRUE(options.adaptiveStream);
    EXPECT_TRUE(options.dynacast);
    // Admission to share the screen is granted here without a connection.
    EXPECT_TRUE(test::waitFor(room.requestScreenShareAdmission()));
}

// A refusal counts as an expired ticket when three things hold together: status 401, the reason
// notAllowed, and a message with the whole word token or jwt and a word of expiry, in either order
// and any letter case, on one line and at most 80 characters apart. The rows change one condition
// at a time.
TEST(LiveKitExpiredTicketTest, RecognisesTheExpiredTicketRefusal)
{
    // The two spaces count towards the distance, 1 + 78 + 1 = 80, and they keep "token" and
    // "expired" whole words once the parts are joined.
    const QString between80 = QStringLiteral(" ") + QString(78, QLatin1Char('x')) + QStringLiteral(" ");
    const QString between81 = QStringLiteral(" ") + QString(79, QLatin1Char('x')) + QStringLiteral(" ");
    // With 78 emoji and two spaces the gap is 80 characters but 158 UTF-16 units, so a check that
    // counted QChar units would wrongly reject it.
    QString emoji80 = QStringLiteral(" ");
    for (int i = 0; i < 78; ++i)
        emoji80 += QStringLiteral("\U0001F600"); // two UTF-16 units, one character
    emoji80 += QStringLiteral(" ");
    const auto notAllowed = MediaConnectFailureReason::notAllowed;
    const struct {
        const char *name;
        std::optional<int> status;
        MediaConnectFailureReason reason;
        QString message;
        bool expired;
    } cases[] = {
        {"expired, any case", 401, notAllowed, "could not validate: Token has EXPIRED", true},
        {"expiry before the token", 401, notAllowed, "expiration of the JWT passed", true},
        {"expiry word", 401, notAllowed, "jwt expiry reached", true},
        {"only invalid", 401, notAllowed, "token is invalid", false},
        {"another status", 403, notAllowed, "token has expired", false},
        {"no status", std::nullopt, notAllowed, "token has expired", false},
        {"another reason", 401, MediaConnectFailureReason::internalError, "token expired", false},
        {"on different lines", 401, notAllowed, "token\nexpired", false},
        {"on a later line", 401, notAllowed, "refused\nthe token expired", true},
        {"80 characters apart", 401, notAllowed, "token" + between80 + "expired", true},
        {"81 characters apart", 401, notAllowed, "token" + between81 + "expired", false},
        {"80 characters of two units each", 401, notAllowed, "token" + emoji80 + "expired", true},
        {"not the word token", 401, notAllowed, "tokens expired", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LiveKitGazeboMediaRoom::isExpiredTicketAdmission(c.status, c.reason, c.message),
                  c.expired);
    }
}

// The client's refusal is translated to a type of its own, so that callers can tell an expired
// ticket from other failures without reading the message.
TEST_F(LiveKitGazeboMediaRoomTest, ConnectTurnsTheExpiredRefusalIntoItsOwnFailure)
{
    clientRoom.onConnect.fail(MediaConnectException(401, MediaConnectFailureReason::notAllowed,
                                                    QStringLiteral("token is expired")));
    Pending<> connecting(room.connect(QStringLiteral("wss://m"), QStringLiteral("t")));
    ASSERT_TRUE(connecting.waitDone());
    EXPECT_TRUE(connecting.errorAs<GazeboExpiredTicketAdmission>());
    EXPECT_EQ(clientRoom.calls.argsOf(QStringLiteral("connectToRoom")).first()["url"], "wss://m");

    // A room takes one connect call, even when that call failed: the second is refused by the room
    // itself, so a retry needs a new room.
    Pending<> again(room.connect(QStringLiteral("wss://m"), QStringLiteral("t")));
    ASSERT_TRUE(again.waitDone());
    EXPECT_EQ(again.errorAs<GazeboMediaStateException>()->message(),
              QStringLiteral("LiveKit room is already connected"));
}

TEST_F(LiveKitGazeboMediaRoomTest, OtherConnectFailuresPassUnchanged)
{
    // Status and reason are the same as for an expired ticket; the message alone differs, so the
    // client's exception has to come through with its type and status intact.
    clientRoom.onConnect.fail(MediaConnectException(401, MediaConnectFailureReason::notAllowed,
                                                    QStringLiteral("token is invalid")));
    Pending<> connecting(room.connect(QStringLiteral("wss://m"), QStringLiteral("t")));
    ASSERT_TRUE(connecting.waitDone());
    const auto failure = connecting.errorAs<MediaConnectException>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statusCode(), 401);
}

TEST_F(LiveKitGazeboMediaRoomTest, RefusesToConnectOrPrepareOnceDisposed)
{
    test::waitFor(room.dispose());
    Pending<> connecting(room.connect(QStringLiteral("u"), QStringLiteral("t")));
    Pending<> preparing(room.prepareConnection(QStringLiteral("u"), QStringLiteral("t")));
    // Both calls check for disposal before they turn to the client, which is why connectToRoom is
    // never counted.
    for (const Pending<> *attempt : {&connecting, &preparing}) {
        ASSERT_TRUE(attempt->waitDone());
        EXPECT_EQ(attempt->errorAs<GazeboMediaStateException>()->message(),
                  QStringLiteral("LiveKit room is disposed"));
    }
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("connectToRoom")), 0);
}

// Each client event must give exactly one room event, delivered during the emit call, as events is
// read without draining. The many kinds that concern participants and tracks all become changed,
// and that one carries the current rows so listeners need not ask for them.
TEST_F(LiveKitGazeboMediaRoomTest, MapsTheClientsEvents)
{
    connectRoom();
    const struct {
        MediaClientEvent event;
        GazeboMediaEventKind kind;
    } cases[] = {
        {{MediaClientEventKind::reconnecting}, GazeboMediaEventKind::reconnecting},
        {{MediaClientEventKind::reconnected}, GazeboMediaEventKind::reconnected},
        {{MediaClientEventKind::audioPlaybackChanged, false}, GazeboMediaEventKind::audioPlaybackChanged},
        {{MediaClientEventKind::activeSpeakersChanged}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::participantConnected}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::participantDisconnected}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::trackMuted}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::trackUnmuted}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::localTrackPublished}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::localTrackUnpublished}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::trackSubscribed}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::trackUnsubscribed}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::trackPublished}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::trackUnpublished}, GazeboMediaEventKind::changed},
        {{MediaClientEventKind::disconnected, false, "roomDeleted"},
         GazeboMediaEventKind::disconnected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event.kind));
        events.clear();
        clientRoom.emitClientEvent(c.event);
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events.first().kind, c.kind);
        EXPECT_FALSE(events.first().audioLevel);
        if (c.kind == GazeboMediaEventKind::changed)
            EXPECT_EQ(events.first().participants, room.participants());
    }
    // This reads what the loop left behind, so the disconnected row has to stay the last in the
    // table; its text is passed on as the message.
    EXPECT_EQ(events.first().message, QStringLiteral("roomDeleted"));

    events.clear();
    // The client's own state is changed along with the event, because canPlaybackAudio() is asked
    // separately from the event.
    clientRoom.playbackAllowed = false;
    clientRoom.emitClientEvent({MediaClientEventKind::audioPlaybackChanged, false});
    EXPECT_EQ(events.first().audioPlaying, false);
    EXPECT_FALSE(room.canPlaybackAudio());

    // Clearing before dispose() shows that disposing emits nothing itself, besides ignoring the
    // client's later events.
    events.clear();
    test::waitFor(room.dispose());
    clientRoom.emitClientEvent(MediaClientEventKind::reconnecting);
    EXPECT_TRUE(events.isEmpty());
}

// Rows follow the client's order of remotes, after the local one. An empty name is replaced by a
// fixed word, one for the local participant and another for remotes.
TEST_F(LiveKitGazeboMediaRoomTest, ListsTheLocalRowFirstThenTheRemotes)
{
    EXPECT_TRUE(room.participants().isEmpty());
    connectRoom();
    clientRoom.local->publications = {microphone(false, true)};
    clientRoom.local->speaking = true;
    // The client marks all three remotes as speaking, but the mark holds just with a live
    // microphone: u-2 has no microphone track and u-4 a muted one, so Анна alone is shown as
    // speaking.
    MediaParticipant silentGuest{"u-2", "", true, {}};
    MediaParticipant anna{"u-3", "Анна", true, {microphone(false)}};
    MediaParticipant mutedBoris{"u-4", "Борис", true, {microphone(true)}};
    clientRoom.remotes = {silentGuest, anna, mutedBoris};

    EXPECT_EQ(room.participants(),
              (QList<GazeboCallParticipant>{{"me", "Вы", true, true, false, true},
                                            {"u-2", "Участник", false, false, true, true},
                                            {"u-3", "Анна", true, false, false, true},
                                            {"u-4", "Борис", false, false, true, true}}));
    clientRoom.local->name = QStringLiteral("Вера");
    // Without a microphone track the local row loses its speaking mark too, although the client's
    // speaking flag is still set.
    clientRoom.local->publications.clear();
    EXPECT_EQ(room.participants().first(),
              (GazeboCallParticipant{"me", "Вера", false, true, true, true}));
}

// Which remote share is shown must not depend on the order of the list, so the smallest identity
// wins, here not the first one listed.
TEST_F(LiveKitGazeboMediaRoomTest, ShowsTheLocalShareFirstElseTheSmallestRemoteIdentity)
{
    connectRoom();
    MediaParticipant zoe{"zoe", "Зоя", false, {screen(false)}};
    MediaParticipant bob{"bob", "", false, {screen(false)}};
    MediaParticipant amy{"amy", "Эми", false, {screen(true)}}; // muted: not shown
    MediaParticipant al{"al", "Ал", false, {publication("s", MediaTrackSource::screenShareVideo, false, nullptr)}};
    // By identity the order is al, amy, bob, zoe. al has a publication but no track yet and amy is
    // muted, so bob is the first that can be shown, ahead of zoe.
    clientRoom.remotes = {zoe, bob, amy, al};

    EXPECT_FALSE(room.localScreenSharing());
    auto shown = room.screenShare();
    ASSERT_TRUE(shown);
    // bob has no name, so the share gets the same replacement word as his participant row would.
    EXPECT_EQ(shown->participantName, QStringLiteral("Участник"));
    EXPECT_FALSE(shown->isLocal);
    EXPECT_EQ(shown->track, bob.publications.first().track->video());

    // The remote shares are still there, so this shows that a local one takes precedence over
    // them.
    clientRoom.local->publications = {screen(false, true)};
    EXPECT_TRUE(room.localScreenSharing());
    shown = room.screenShare();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->participantName, QStringLiteral("Вы"));
    EXPECT_TRUE(shown->isLocal);

    // A muted local share counts as none, and with the remotes cleared as well there is nothing
    // left to show.
    clientRoom.local->publications = {screen(true, true)};
    EXPECT_FALSE(room.localScreenSharing());
    clientRoom.remotes.clear();
    EXPECT_FALSE(room.screenShare());
}

// Three routes are told apart by two flags: automatic shares its first flag with speaker and its
// second with phone, so both must be compared. The route can be set without a connection.
TEST_F(LiveKitGazeboMediaRoomTest, MapsTheAudioRouteToTheSpeakerPreference)
{
    const struct {
        GazeboAudioRoute route;
        SpeakerPreference preference;
    } cases[] = {
        {GazeboAudioRoute::speaker, {true, true}},
        {GazeboAudioRoute::phone, {false, false}},
        {GazeboAudioRoute::automatic, {true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toName(c.route).toStdString());
        test::waitFor(room.setAudioRoute(c.route));
        EXPECT_EQ(client.speakerPreference(), c.preference);
        EXPECT_EQ(room.audioRoute(), c.route);
    }
}

// Of the four devices two are listed: " Mic " is trimmed to "Mic", hdmi is dropped because its
// no-break space counts as blank, and the camera is neither an audio input nor an output.
TEST_F(LiveKitGazeboMediaRoomTest, ListsLabelledDevicesAndRefusesVanishedOnes)
{
    connectRoom();
    client.fakeHardware.devices = {audioInput("mic", " Mic "), audioOutput("spk", "Speakers"),
                                   audioOutput("hdmi", "\u00A0"),
                                   MediaDeviceInfo{"cam", "Camera", "videoinput"}};
    clientRoom.selectedInput = QStringLiteral("mic");
    const GazeboAudioDevices devices = test::waitFor(room.audioDevices());
    // The chosen input is reported from the client; no output has been chosen yet, so that field
    // stays empty.
    EXPECT_EQ(devices, (GazeboAudioDevices{{{"mic", "Mic"}}, {{"spk", "Speakers"}},
                                           QStringLiteral("mic"), std::nullopt}));

    test::waitFor(room.setAudioInputDevice({"mic", "Mic"}));
    // The choice also goes into the room's capture defaults, not just to the device in use.
    EXPECT_EQ(clientRoom.options().defaultAudioCapture.deviceId, QStringLiteral("mic"));
    test::waitFor(room.setAudioOutputDevice({"spk", "Speakers"}));
    EXPECT_EQ(clientRoom.selectedOutput, QStringLiteral("spk"));

    Pending<> vanished(room.setAudioOutputDevice({"usb", "USB"}));
    ASSERT_TRUE(vanished.waitDone());
    EXPECT_EQ(vanished.errorAs<GazeboMediaStateException>()->message(),
              QStringLiteral("Audio device is no longer available"));
    // The one call is the earlier switch to spk: a device missing from the present list is refused
    // before the client is asked to switch.
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("switchAudioOutput")), 1);
}

// Values are clamped to 0.0 to 1.0 before they are stored, so the volume reported and the volume
// played agree: 1.7 gives 1.0 in both and -0.2 gives 0.0. The last row shows that a clamped value
// does not affect the next one.
TEST_F(LiveKitGazeboMediaRoomTest, OutputVolumeReachesTheClientsPlaybackWithinRange)
{
    EXPECT_DOUBLE_EQ(room.outputVolume(), 1.0);
    const struct {
        double asked;
        double played;
    } cases[] = {{0.25, 0.25}, {1.7, 1.0}, {-0.2, 0.0}, {0.6, 0.6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        room.setOutputVolume(c.asked);
        EXPECT_DOUBLE_EQ(room.outputVolume(), c.played);
        EXPECT_DOUBLE_EQ(clientRoom.playbackVolume, c.played);
    }
}

} // namespace
