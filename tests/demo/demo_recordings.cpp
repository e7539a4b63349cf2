/*
 * Fills the gazebos state with recorded calls in different stages, so that ready, pending, expired
 * and partial recordings can all be listed. Each session is added to a gazebo's list, and its
 * details are kept in separate maps of transcripts, playbacks and summaries keyed by session id.
 * Those ids must therefore match the listed ones exactly. Times are counted back from the demo's
 * clock, and the second gazebo's part is skipped when its id is empty.
 */
#include "demo_recordings.h"

#include "demo_text.h"
#include "fake_server_gazebos.h"

#include <chrono>

namespace quillora::test {

namespace {

// Session ids are UUIDs, as a summary notice in a chat needs them to open the recording.
constexpr const char *kReady = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Start and end are milliseconds from the start of the session, written as decimal strings rather
// than numbers: 65000 becomes "65000".
Json speech(const char *id, const char *member, const char *name, qint64 start, qint64 end)
{
    return Json{{"id", id},
                {"recordingId", kReady},
                {"memberUserId", member},
                {"speakerDisplayName", name},
                {"sessionStartMs", std::to_string(start)},
                {"sessionEndMs", std::to_string(end)}};
}

// Builds on speech, so a transcript line has the same speaker and time fields as a speech segment,
// plus its text.
Json line(const char *id, const char *member, const char *name, qint64 start, qint64 end,
          const char *text)
{
    Json json = speech(id, member, name, start, end);
    json["text"] = text;
    return json;
}

} // namespace

// Gives other code the id of the session that has a transcript, a playback and a summary, so they
// need not repeat the literal.
QString demoReadyRecordingSession() { return QString::fromLatin1(kReady); }

// The sessions of `firstGazeboId` are added unconditionally, while an empty `groupGazeboId` leaves
// out the group's recordings.
void seedDemoRecordings(DemoWorkspace &demo, const QString &firstGazeboId,
                        const QString &groupGazeboId)
{
    using namespace std::chrono;
    FakeGazebosState &gazebos = demo.server.stateOf<FakeGazebosState>();
    const Instant now = demo.clock.now();
    const auto path = [](const QString &gazeboId, const char *sessionId) {
        return toStd(QStringLiteral("/v1/gazebos/%1/recording-sessions/%2/replay/playback")
                         .arg(gazeboId, QString::fromLatin1(sessionId)));
    };

    // Newest first, as the server lists them.
    gazebos.addRecordingSession(firstGazeboId, "rec-processing", "ended", "pending",
                                now - hours(2));
    // 26 hours back puts it between the sessions of 2 hours and 40 days ago, which keeps the
    // newest-first order; a session added here has to fit that order too.
    gazebos.addRecordingSession(firstGazeboId, kReady, "ended", "ready", now - hours(26));
    gazebos.addRecordingSession(firstGazeboId, "rec-expired", "ended", "expired",
                                now - hours(24 * 40));

    const char *boris = "Борис Иванов";
    const char *vera = "Вера Кузнецова";
    // The four lines repeat the spans of the four speech segments, with short pauses between
    // speakers, such as 65000 to 70000. "durationMs" equals the end of the last span, 760000 or 12
    // minutes 40 seconds, so change them together.
    gazebos.transcripts.insert(
        QString::fromLatin1(kReady),
        Json{{"sessionId", kReady},
             {"status", "ready"},
             {"replay", Json{{"status", "ready"}, {"durationMs", "760000"},
                             {"playbackPath", path(firstGazeboId, kReady)}}},
             {"speechSegments",
              Json::array({speech("sp-1", "u2", boris, 0, 65000),
                           speech("sp-2", "u3", vera, 70000, 250000),
                           speech("sp-3", "u2", boris, 260000, 520000),
                           speech("sp-4", "u3", vera, 530000, 760000)})},
             {"segments",
              Json::array({line("ln-1", "u2", boris, 0, 65000,
                                "Доброе утро! Начнём с итогов прошлой недели."),
                           line("ln-2", "u3", vera, 70000, 250000,
                                "Релиз 2.4 ушёл в пятницу, обращений в поддержку меньше."),
                           line("ln-3", "u2", boris, 260000, 520000,
                                "Отлично. Тогда на этой неделе берём в работу поиск по файлам."),
                           line("ln-4", "u3", vera, 530000, 760000,
                                "Договорились. Оценку пришлю к среде.")})}});
    // Unlike the relative "playbackPath" above, this is a full URL built on the server's base URL,
    // and it expires 24 hours after the demo's current time.
    gazebos.playbacks.insert(
        QString::fromLatin1(kReady),
        Json{{"url", toStd(demo.server.baseUrl().toString() + QStringLiteral("/replay/%1.m4a").arg(QLatin1String(kReady)))},
             {"expiresAt", toStd(formatIso8601(now + hours(24)))}});
    // The wording follows the transcript: the decision matches line ln-3 and the agreement ln-4,
    // so edit them together. "decisions" is a single object, whereas the other three parts are
    // arrays.
    gazebos.summaries.insert(
        QString::fromLatin1(kReady),
        Json{{"sessionId", kReady},
             {"version", 1},
             {"status", "ready"},
             {"content",
              Json{{"recap", Json::array({Json{{"text", toStd(demoText(
                                                    "Команда подвела итоги релиза 2.4 и выбрала "
                                                    "следующую задачу."))}}})},
                   {"decisions", Json{{"text", toStd(demoText("На этой неделе делаем поиск по файлам."))}}},
                   {"agreements", Json::array({Json{{"text", toStd(demoText(
                                                         "Вера Кузнецова пришлёт оценку к среде."))}}})},
                   {"openQuestions",
                    Json::array({Json{{"text", toStd(demoText("Кто дежурит в выходные?"))}}})}}}});

    // A session still being processed has empty arrays rather than absent ones, a pending summary
    // and no playback entry.
    gazebos.transcripts.insert(
        QStringLiteral("rec-processing"),
        Json{{"sessionId", "rec-processing"},
             {"status", "pending"},
             {"replay", Json{{"status", "processing"}}},
             {"speechSegments", Json::array()},
             {"segments", Json::array()}});
    gazebos.summaries.insert(QStringLiteral("rec-processing"),
                             Json{{"sessionId", "rec-processing"}, {"version", 1},
                                  {"status", "pending"}});

    // The expired session gets a transcript entry with status "empty", but neither a playback nor
    // a summary.
    gazebos.transcripts.insert(
        QStringLiteral("rec-expired"),
        Json{{"sessionId", "rec-expired"},
             {"status", "empty"},
             {"replay", Json{{"status", "expired"}}},
             {"speechSegments", Json::array()},
             {"segments", Json::array()}});

    if (groupGazeboId.isEmpty())
        return;
    // Of the group's two sessions, just rec-group-1 gets a transcript below; the "partial" one
    // exists in the list alone.
    gazebos.addRecordingSession(groupGazeboId, "rec-group-1", "ended", "ready", now - hours(5));
    gazebos.addRecordingSession(groupGazeboId, "rec-group-2", "ended", "partial",
                                now - hours(24 * 3));
    // Text without sound: the transcript is ready while its replay has expired, and no playback is
    // added for it.
    gazebos.transcripts.insert(
        QStringLiteral("rec-group-1"),
        Json{{"sessionId", "rec-group-1"},
             {"status", "ready"},
             {"replay", Json{{"status", "expired"}}},
             {"speechSegments", Json::array({speech("gs-1", "u2", boris, 0, 42000)})},
             {"segments", Json::array({line("gl-1", "u2", boris, 0, 42000,
                                            "Коротко: всё по плану.")})}});
}

} // namespace quillora::test
