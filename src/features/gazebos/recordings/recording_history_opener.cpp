/*
 * Makes the history model, passes it to the page as its "model" property and waits for the push to
 * finish. The coroutine frame owns the model for that whole time, so the page and the model end
 * together.
 */
#include "features/gazebos/recordings/recording_history_opener.h"

#include "ui/kit/page_stack.h"

#include <memory>

namespace quillora {

QUrl recordingHistoryPageSource()
{
    return QUrl(QStringLiteral(
        "qrc:/Quillora/features/gazebos/recordings/GazeboRecordingHistoryScreen.qml"));
}

QCoro::Task<> openRecordingHistory(PageStack &pages, GazeboStore &store, Clock &clock,
                                   MediaPlaybackFactory media, RecordingHistoryStart start,
                                   std::function<void(RecordingHistoryModel *)> made)
{
    // Deleted later, not here: the page may still read it while it goes.
    std::unique_ptr<RecordingHistoryModel, void (*)(RecordingHistoryModel *)> model(
        new RecordingHistoryModel(store, std::move(start), clock, std::move(media)),
        [](RecordingHistoryModel *history) {
            history->dispose();
            history->deleteLater();
        });
    // The callback gets a plain pointer without ownership; it must not be used after the page has
    // gone.
    if (made)
        made(model.get());
    PageStack *stack = &pages;
    // The model is also the context object, so the connection ends with it.
    QObject::connect(model.get(), &RecordingHistoryModel::leaveRequested, model.get(),
                     [stack] { stack->pop(); });
    PageRequest request;
    request.source = recordingHistoryPageSource();
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())}};
    request.key = QStringLiteral("gazebo-recording-history-page");
    // A page stack failure ends the wait like a normal close, and the model is still disposed.
    // Other exceptions pass on to the caller.
    try {
        co_await pages.push(std::move(request));
    } catch (const PageStackException &) {
    }
}

} // namespace quillora
