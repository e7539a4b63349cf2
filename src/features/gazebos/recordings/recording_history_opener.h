#pragma once
// Opens the recording history as a page: from the call screen's "Записи" (the gazebo, no
// session), a row of a group's recordings tab (that session, transcript first) or a summary card
// of the conversation (its session, summary first).

#include "core/media/media_playback.h"
#include "features/gazebos/recordings/recording_history_model.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>

namespace quillora {

class GazeboStore;
class PageStack;

QUrl recordingHistoryPageSource();

// Completes once the page has gone (or could not be shown). `made` (optional) is told the
// page's model as soon as it exists.
QCoro::Task<> openRecordingHistory(PageStack &pages, GazeboStore &store, Clock &clock,
                                   MediaPlaybackFactory media, RecordingHistoryStart start,
                                   std::function<void(RecordingHistoryModel *)> made = {});

} // namespace quillora
