#pragma once
// The words of the recording screens: a session row's two labels (the history and the group's
// recordings tab show them alike), the Russian line of a failed load, and the exact texts the
// screens and their tests share.

#include "core/time/instant.h"
#include "features/gazebos/domain/decimal_integer.h"
#include "features/gazebos/domain/gazebo_recording_enums.h"

#include <QString>

#include <exception>

namespace quillora {

namespace recording_texts {
inline const QString kHistoryTitle = QStringLiteral("Записи беседки");
inline const QString kSessionTitle = QStringLiteral("Запись");
inline const QString kNoRecordings = QStringLiteral("Записей пока нет");
inline const QString kSessionExpired = QStringLiteral("Сессия истекла. Войдите снова.");
inline const QString kNotFound = QStringLiteral("Запись недоступна или была удалена.");
inline const QString kUnavailable = QStringLiteral("Сервис записей временно недоступен.");
inline const QString kLoadFailed = QStringLiteral("Не удалось загрузить данные");
inline const QString kProcessing = QStringLiteral("Запись обрабатывается…");
inline const QString kNoSpeech = QStringLiteral("В этой записи нет речи для расшифровки");
inline const QString kTranscriptFailed = QStringLiteral("Не удалось подготовить расшифровку");
inline const QString kReplayExpired = QStringLiteral("Срок хранения записи истёк");
inline const QString kReplayFailed = QStringLiteral("Не удалось подготовить аудиозапись");
inline const QString kPlaybackFailed = QStringLiteral("Не удалось загрузить запись");
inline const QString kGroupNoGazebo = QStringLiteral("Беседка группы недоступна");
inline const QString kGroupListFailed = QStringLiteral("Не удалось загрузить записи");
} // namespace recording_texts

// "05.03.2026  09:07": the local day, month and year, two spaces, hours (0-23) and minutes.
QString recordingDateLabel(Instant startedAt);
// "Обрабатывается", "Готова", … as a session row's subtitle.
QString recordingAvailabilityLabel(GazeboRecordingAvailability availability);
// The history's line for a failed load: an expired session, a recording the server no longer
// has, a recording service that is down, the server's own message, or a general failure.
QString recordingLoadErrorText(const std::exception_ptr &error);
// The group tab's line for a failed list load: the server's message, else a general failure.
QString recordingListErrorText(const std::exception_ptr &error);
// Milliseconds of a recording as a 64-bit number; a value beyond its range saturates.
qint64 recordingMs(const DecimalInteger &value);

} // namespace quillora
