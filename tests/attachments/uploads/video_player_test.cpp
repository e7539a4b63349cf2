// The video player's source and page model with a scripted player: the 20 s start limit on the
// clock, each error description put on `failures` once, the temporary copy gone on every way out,
// no scrubber at duration 0; and the video tile's states, labels, size and late preview.

#include "../data/download_fixture.h"
#include "../data/picture_bytes.h"
#include "core/platform/app_paths.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/data/video_player_source.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/photo_viewer_openers.h"
#include "features/attachments/presentation/photo_viewer_view_model.h"
#include "features/attachments/presentation/video_player_view_model.h"
#include "features/attachments/presentation/video_tile_view_model.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>

using namespace quillora;
using namespace quillora::test;

namespace {

// A player told by the test what it reports.
class ScriptedPlayback final : public VideoPlayback {
public:
    bool initialised = false;
    bool playing = false;
    qint64 position = 0;
    qint64 duration = 0;
    QString error;
    // -1 stands for "no seek yet", because 0 is a target a seek can really have.
    qint64 soughtTo = -1;

    bool isInitialised() const override { return initialised; }
    bool isPlaying() const override { return playing; }
    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return duration; }
    QString errorDescription() const override { return error; }
    void play() override { playing = true; emit stateChanged(); }
    void pause() override { playing = false; emit stateChanged(); }
    // The target is only recorded: the position stays put and no signal goes out, so a test sees
    // exactly the value the model asked for.
    void seek(qint64 to) override { soughtTo = to; }
    void setVideoOutput(QObject *) override {}

    // Both values are set before the signal, so a listener that reads them back during
    // stateChanged finds a finished load.
    void load(qint64 length)
    {
        initialised = true;
        duration = length;
        emit stateChanged();
    }
    // `initialised` is left as it is, so one method plays both kinds of failure: called before
    // load() it is a failed start, called after it a failed playback.
    void fail(const QString &description)
    {
        error = description;
        emit stateChanged();
    }
};

class VideoPlayerTest : public DownloadTest {
protected:
    // A folder that does not exist also lists as empty, so an empty result means "no copy left"
    // whether or not the folder was ever made.
    QStringList copies() const
    {
        return QDir(folder).entryList(QDir::Files);
    }
    // The returned factory notes each path it is asked for and keeps a raw pointer to the newest
    // player, which the caller owns. With `loadAtOnce` the load ends before the player is handed
    // over, so its stateChanged reaches nobody and the source has to look at the player's state by
    // itself.
    VideoPlaybackFactory players()
    {
        return [this](const QString &path) -> std::unique_ptr<VideoPlayback> {
            auto player = std::make_unique<ScriptedPlayback>();
            opened.append(path);
            last = player.get();
            if (loadAtOnce)
                player->load(length);
            return player;
        };
    }
    Attachment clip(const QString &id = QStringLiteral("clip"))
    {
        // The length 12 is given because the bytes begin with zeros, which would end a plain C
        // string at once. The literal is split after \x18 since the "f" of "ftyp" is a hex digit
        // and would be read as part of the escape.
        files.files.insert(id, QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(2000, 'v'));
        Attachment a;
        a.id = id;
        // Name and type say QuickTime while the bytes carry an MP4 mark, so a copy ending in .mp4
        // can only have been named by the bytes.
        a.fileName = QStringLiteral("clip.mov");
        a.mimeType = QStringLiteral("video/quicktime");
        a.downloadUrl = apiPath(id);
        a.status = UploadStatus::ready;
        a.scanStatus = ScanStatus::ready;
        return a;
    }

    // The order of these members matters: the paths need the root, the saver needs the paths, and
    // the scope refers to the saver and clipboard. They are destroyed in reverse, so the scope
    // goes before what it refers to.
    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    std::optional<QString> session = QStringLiteral("tok-video");
    // The session is read at each call and not when the scope is built, so a test can still reset
    // `session` in its body.
    AttachmentsScope scope{downloader, *saver, clipboard, [this] { return session; }};
    QString folder = root.path() + QStringLiteral("/video-playback");
    QStringList opened;
    // Not owned: it dangles once the owner of the player is gone. Null means that no player has
    // been asked for since the last reset.
    ScriptedPlayback *last = nullptr;
    bool loadAtOnce = true;
    qint64 length = 2000;
};

} // namespace

TEST_F(VideoPlayerTest, PlaysFromAPrivateCopyNamedByTheBytesAndDeletesItWhenClosed)
{
    VideoPlayerViewModel player(&scope, clip(), folder, clock, players());
    test::waitFor(player.loaded());
    ASSERT_EQ(player.state(), QStringLiteral("ready"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral(".mp4"))) << opened.first().toStdString();
    EXPECT_EQ(QFileInfo(opened.first()).absolutePath(), QDir(folder).absolutePath());
    // Neither the group nor other users may read the folder that holds the copy.
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_TRUE(player.showScrubber());
    EXPECT_EQ(player.durationText(), QStringLiteral("0:02"));
    EXPECT_FALSE(player.playing()); // nothing plays until the person asks
    player.toggle();
    EXPECT_TRUE(player.playing());
    // The scripted position is still 0, so the wanted target is 0 + 5000 = 5000, which is cut to
    // the duration of 2000.
    player.seekBy(5000);
    EXPECT_EQ(last->soughtTo, 2000);
    // No event loop turn lies between close() and the check, so the copy has to be deleted within
    // the call.
    player.close();
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(VideoPlayerTest, NoScrubberAtDurationZero)
{
    // A length of 0 still counts as loaded: the page becomes ready and only the scrubber is
    // missing.
    length = 0;
    VideoPlayerViewModel player(&scope, clip(), folder, clock, players());
    test::waitFor(player.loaded());
    EXPECT_EQ(player.state(), QStringLiteral("ready"));
    EXPECT_FALSE(player.showScrubber());
}

TEST_F(VideoPlayerTest, AStartThatTakesTwentySecondsFailsAndLeavesNoCopy)
{
    // The player is made but never reports a load, which leaves the time limit as the only thing
    // that can end the start.
    loadAtOnce = false;
    VideoPlayerViewModel player(&scope, clip(), folder, clock, players());
    player.load();
    // The fake clock stands still until the player exists. From there 19 999 ms must still be
    // loading, and one more makes the full 20 000.
    ASSERT_TRUE(runUntil([&] { return last != nullptr; }));
    clock.advance(std::chrono::milliseconds(19'999));
    // The condition is never true, so this only turns the event loop for a while and gives a
    // failure that comes too early the chance to show.
    runUntil([] { return false; }, 20);
    EXPECT_EQ(player.state(), QStringLiteral("loading"));
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(runUntil([&] { return player.state() == QLatin1String("error"); }));
    EXPECT_EQ(player.headline(), QStringLiteral("Не удалось воспроизвести видео"));
    EXPECT_EQ(player.detail(), QStringLiteral("Проигрывание не началось"));
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(VideoPlayerTest, EveryWayOutDeletesTheCopy)
{
    // Each row takes one way out: the flag closes the page early, a start error fails the player
    // before it has loaded, and otherwise the later error strikes once it is ready. An empty
    // headline and detail mean that closing shows no error.
    struct Case {
        const char *name;
        bool closeWhileDownloading;
        QString startError;
        QString laterError;
        QString headline;
        QString detail;
    };
    const Case cases[] = {
        {"closed while downloading", true, {}, {}, {}, {}},
        {"start failed", false, QStringLiteral("Could not open file"), {},
         QStringLiteral("Не удалось воспроизвести видео"), QStringLiteral("Could not open file")},
        {"playback failed", false, {}, QStringLiteral("Decoder error"),
         QStringLiteral("Не удалось воспроизвести видео"), QStringLiteral("Decoder error")},
    };
    // All rows share one folder, so a copy left by an earlier row would also fail the later ones.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The player of the previous row is already destroyed. Clearing the pointer also lets the
        // waits below notice when this row's player is made.
        last = nullptr;
        // A row with a start error needs a player that has not loaded, or the failure would count
        // as one during playback.
        loadAtOnce = c.startError.isEmpty();
        VideoPlayerViewModel player(&scope, clip(), folder, clock, players());
        player.load();
        if (c.closeWhileDownloading) {
            player.close();
            // A download that went on after close() would have time to finish here and ask for a
            // player, so a null `last` shows that none was opened.
            runUntil([] { return false; }, 200);
            EXPECT_EQ(last, nullptr);
        } else if (!c.startError.isEmpty()) {
            ASSERT_TRUE(runUntil([&] { return last != nullptr; }));
            last->fail(c.startError);
            ASSERT_TRUE(runUntil([&] { return player.state() == QLatin1String("error"); }));
        } else {
            ASSERT_TRUE(runUntil([&] { return player.state() == QLatin1String("ready"); }));
            last->fail(c.laterError);
            // Checked straight after fail(): an error during playback must change the state within
            // the signal itself.
            EXPECT_EQ(player.state(), QStringLiteral("error"));
        }
        EXPECT_EQ(player.headline(), c.headline);
        EXPECT_EQ(player.detail(), c.detail);
        runUntil([] { return false; }, 20);
        EXPECT_TRUE(copies().isEmpty());
    }
}

TEST_F(VideoPlayerTest, WithoutASessionTheFileIsUnavailable)
{
    // The clip is still on the server, so the missing session alone makes it unavailable. `opened`
    // stays empty because no player is ever asked for.
    session.reset();
    VideoPlayerViewModel player(&scope, clip(), folder, clock, players());
    test::waitFor(player.loaded());
    EXPECT_EQ(player.headline(), QStringLiteral("Файл недоступен"));
    EXPECT_EQ(player.detail(), QStringLiteral("Файл недоступен"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(VideoPlayerTest, TheSameErrorTwiceIsOneFailure)
{
    auto source = VideoPlayerSource::fromBytes(QByteArray(100, 'v'), QStringLiteral("a./../../x"),
                                               QStringLiteral("video/x-flv"), folder, clock,
                                               players());
    // The server's odd name adds no path: the copy stays in the folder, without an extension.
    EXPECT_EQ(QFileInfo(source->filePath()).absolutePath(), QDir(folder).absolutePath());
    EXPECT_TRUE(QFileInfo(source->filePath()).suffix().isEmpty()) << source->filePath().toStdString();
    QStringList failures;
    QObject::connect(source.get(), &VideoPlayerSource::failure,
                     [&](const QString &text) { failures.append(text); });
    // fromBytes() has already made and loaded the player, so `last` is set without waiting. The
    // three reports give two entries: the second repeats the first text and is dropped, the third
    // differs and counts.
    last->fail(QStringLiteral("broken"));
    last->fail(QStringLiteral("broken"));
    last->fail(QStringLiteral("worse"));
    EXPECT_EQ(failures, (QStringList{QStringLiteral("broken"), QStringLiteral("worse")}));
    // Taken before the reset, since the source that knows the path is gone afterwards.
    const QString path = source->filePath();
    source.reset();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(VideoPlayerTest, TheTileSaysItsStateAndFetchesALatePreview)
{
    MediaShapes shapes;
    VideoTileViewModel tile(&scope, shapes);
    tile.setWindowWidth(1000);
    Attachment a = clip(QStringLiteral("late"));
    a.width = 1920;
    a.height = 1080;
    // 3 400 000 / 1 048 576 = 3.24, shown as "3,2" with a decimal comma, so the megabytes are
    // binary. 83 000 ms are 83 s, shown as 1:23.
    a.byteSize = 3'400'000;
    a.durationMs = 83'000;
    a.status = UploadStatus::ready;
    // The upload is ready but the scan is not, and the tile still counts as pending: both have to
    // be ready before it offers playback.
    a.scanStatus = ScanStatus::pending;
    tile.setAttachment(a);
    EXPECT_EQ(tile.state(), QStringLiteral("pending"));
    EXPECT_EQ(tile.label(), QStringLiteral("Видео отправляется"));
    EXPECT_EQ(tile.caption(), QStringLiteral("1:23 · 3,2 МБ"));
    EXPECT_NEAR(tile.size().width(), 300.3, 1e-9);
    // The height follows the declared 1920 x 1080: 300.3 * 1080 / 1920 = 168.92.
    EXPECT_NEAR(tile.size().height(), 168.92, 0.01);
    EXPECT_FALSE(tile.previewLoading());

    // The server adds the preview later: the tile fetches it at once.
    files.files.insert(QStringLiteral("late-preview"), pngBytes(160, 120));
    a.scanStatus = ScanStatus::ready;
    a.previewUrl = apiPath(QStringLiteral("late-preview"));
    a.previewStatus = PreviewStatus::ready;
    tile.setAttachment(a);
    EXPECT_EQ(tile.label(), QStringLiteral("Воспроизвести видео"));
    EXPECT_TRUE(tile.previewLoading());
    ASSERT_TRUE(runUntil([&] { return !tile.previewSource().isEmpty(); }));
    // Measured from the preview: 4:3 now.
    ASSERT_TRUE(runUntil([&] { return shapes.of(QStringLiteral("late")).has_value(); }));
    // The preview is 160 x 120, and its measured shape replaces the declared 16:9 while the width
    // stays: 300.3 * 3 / 4 = 225.23.
    EXPECT_NEAR(tile.size().height(), 300.3 * 3 / 4, 0.01);

    // A failed scan takes over the label even though the preview has already been fetched.
    a.scanStatus = ScanStatus::failed;
    tile.setAttachment(a);
    EXPECT_EQ(tile.label(), QStringLiteral("Видео не прошло проверку безопасности"));
}

TEST_F(VideoPlayerTest, TheGalleryKeysAPageToEachItem)
{
    Attachment picture = clip(QStringLiteral("p1"));
    // Both items share the file name and the kind of bytes, so the type alone makes this one a
    // picture page.
    picture.mimeType = QStringLiteral("image/png");
    Attachment video = clip(QStringLiteral("v1"));
    // Only watches the players: each is created with the parent passed to the factory, and that
    // parent deletes it.
    QList<QObject *> made;
    PhotoGalleryModel gallery(&scope, {picture, video}, 1, [&](const Attachment &a, QObject *parent) -> QObject * {
        auto *player = new VideoPlayerViewModel(&scope, a, folder, clock, players(), parent);
        made.append(player);
        return player;
    });
    ASSERT_EQ(gallery.count(), 2);
    EXPECT_EQ(gallery.start(), 1);
    const QVariantMap first = gallery.pages().at(0).toMap();
    const QVariantMap second = gallery.pages().at(1).toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("p1"));
    EXPECT_FALSE(first.value(QStringLiteral("video")).toBool());
    EXPECT_NE(first.value(QStringLiteral("viewer")).value<QObject *>(), nullptr);
    EXPECT_TRUE(second.value(QStringLiteral("video")).toBool());
    // The first player made belongs to the second page, so the factory was not called for the
    // picture before it.
    EXPECT_EQ(second.value(QStringLiteral("player")).value<QObject *>(), made.value(0));
    // Two pages allow the indexes 0 and 1, and anything outside is moved to the nearer end.
    EXPECT_EQ(gallery.clampPage(-1), 0);
    EXPECT_EQ(gallery.clampPage(5), 1);
    // Closing the gallery closes its players but does not delete them at once, so the pointer can
    // still be asked below.
    gallery.close();
    EXPECT_TRUE(static_cast<VideoPlayerViewModel *>(made.value(0))->isClosed());
}

TEST(PhotoViewerGestures, ZoomDragAndClickRules)
{
    using namespace photo_viewer_gestures;
    // The zoom is kept between 0.8 and 6, and a value inside passes unchanged.
    EXPECT_EQ(clampZoom(0.5), 0.8);
    EXPECT_EQ(clampZoom(7), 6);
    EXPECT_EQ(clampZoom(2.5), 2.5);
    // The limit itself is out: 1.009 still counts as fitted, 1.01 does not.
    EXPECT_TRUE(isFitted(1.009));
    EXPECT_FALSE(isFitted(1.01));
    // A click beside the picture closes; on it, or after a move of 20 px, it does not.
    EXPECT_TRUE(clickCloses(0, true));
    EXPECT_TRUE(clickCloses(18, true));
    EXPECT_FALSE(clickCloses(20, true));
    EXPECT_FALSE(clickCloses(0, false));
    // Dragging down: 120 closes, 100 slowly springs back, a fast flick closes.
    EXPECT_TRUE(dragCloses(120, 0));
    EXPECT_FALSE(dragCloses(100, 300));
    EXPECT_TRUE(dragCloses(100, 701));
    // Speed alone is not enough: without any distance even 2000 does not close.
    EXPECT_FALSE(dragCloses(0, 2000));
    // 390 + 30 = 420 is cut to 400, and 10 - 30 = -20 is raised to 0, so the picture never moves
    // above its resting place.
    EXPECT_EQ(dragOffset(390, 30), 400);
    EXPECT_EQ(dragOffset(10, -30), 0);
    // The three values fit 1 - offset / 400 with a floor of 0.4: 200 gives 0.5, while 400 would
    // give 0 and is held at 0.4.
    EXPECT_EQ(dragOpacity(0), 1);
    EXPECT_EQ(dragOpacity(200), 0.5);
    EXPECT_EQ(dragOpacity(400), 0.4);
}
