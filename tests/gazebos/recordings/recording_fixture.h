#pragma once
// The recording screens' view models against the real gazebo store over the fake workspace
// server (its recording routes), the fake clock, a real cache file and scripted media players.

#include "gazebos/data/gazebo_store_fixture.h"
#include "scripted_media_playback.h"

#include <chrono>

namespace quillora::test {

class RecordingFixture : public GazeboStoreFixture {
protected:
    void SetUp() override
    {
        GazeboStoreFixture::SetUp();
        gazeboId = seed(QStringLiteral("Планёрка"), 1);
    }

    // A session of the gazebo's list, `minutesAgo` before now.
    Json session(const QString &id, const QString &availability = QStringLiteral("ready"),
                 int minutesAgo = 60)
    {
        return state.addRecordingSession(gazeboId, id, QStringLiteral("ended"), availability,
                                         h.clock.now() - std::chrono::minutes(minutesAgo));
    }
    static Json speech(const QString &id, const QString &member, const QString &name,
                       qint64 start, qint64 end)
    {
        return Json{{"id", toStd(id)},
                    {"recordingId", "r1"},
                    {"memberUserId", toStd(member)},
                    {"speakerDisplayName", toStd(name)},
                    {"sessionStartMs", std::to_string(start)},
                    {"sessionEndMs", std::to_string(end)}};
    }
    static Json line(const QString &id, const QString &member, const QString &name, qint64 start,
                     qint64 end, const QString &text)
    {
        Json json = speech(id, member, name, start, end);
        json["text"] = toStd(text);
        return json;
    }
    // A transcript of the session with the given statuses; a ready replay has its path.
    void transcript(const QString &sessionId, const QString &status, const QString &replay,
                    Json speechSegments = Json::array(), Json segments = Json::array())
    {
        Json replayJson{{"status", toStd(replay)}};
        if (replay == QStringLiteral("ready")) {
            replayJson["durationMs"] = "760000";
            replayJson["playbackPath"] =
                toStd(QStringLiteral("/v1/gazebos/%1/recording-sessions/%2/replay/playback")
                          .arg(gazeboId, sessionId));
        }
        state.transcripts.insert(sessionId, Json{{"sessionId", toStd(sessionId)},
                                                 {"status", toStd(status)},
                                                 {"replay", replayJson},
                                                 {"speechSegments", std::move(speechSegments)},
                                                 {"segments", std::move(segments)}});
    }
    // The session's playable address, valid for an hour.
    void playback(const QString &sessionId, const QString &url = QStringLiteral(
                                                "https://cdn.example.com/r/s1.m4a?sig=x"))
    {
        state.playbacks.insert(sessionId,
                               Json{{"url", toStd(url)},
                                    {"expiresAt", toStd(formatIso8601(h.clock.now() + std::chrono::hours(1)))}});
    }
    QString sessionsPath() const
    {
        return QStringLiteral("/v1/gazebos/%1/recording-sessions").arg(gazeboId);
    }
    QString transcriptPath(const QString &sessionId) const
    {
        return sessionsPath() + u'/' + sessionId + QStringLiteral("/transcript");
    }
    QString summaryPath(const QString &sessionId) const
    {
        return sessionsPath() + u'/' + sessionId + QStringLiteral("/summary");
    }
    QString playbackPath(const QString &sessionId) const
    {
        return sessionsPath() + u'/' + sessionId + QStringLiteral("/replay/playback");
    }
    // Moves the fake clock on and lets what it started finish.
    void advance(Duration by)
    {
        h.clock.advance(by);
        settle();
    }

    QString gazeboId;
    ScriptedMedia media;
};

} // namespace quillora::test
