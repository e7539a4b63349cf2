/*
 * Looks the dragged message up in its open timeline, sends it through a short-lived ForwardStore
 * and turns the outcome into the toast's text.
 */
#include "features/messages/data/dropped_forward.h"

#include "features/chats/domain/chat_list_item.h"
#include "features/messages/data/timeline_store.h"
#include "features/messages/domain/dragged_message.h"

namespace quillora {

DroppedForward::DroppedForward(MessagesApi &api, ForwardStore::TokenProvider sessionToken,
                               ForwardStore::OpenTimelineFor openTimelines,
                               std::function<void()> revalidate)
    : m_api(api),
      m_sessionToken(std::move(sessionToken)),
      m_openTimelines(std::move(openTimelines)),
      m_revalidate(std::move(revalidate))
{
}

QCoro::Task<std::optional<QString>> DroppedForward::to(ChatListItem target, DraggedMessage dragged)
{
    TimelineStore *source = m_openTimelines ? m_openTimelines(dragged.chatId) : nullptr;
    const Message *message = source ? source->messageById(dragged.messageId) : nullptr;
    if (!message)
        co_return std::nullopt;
    // The store takes its own copy of the message, so the pointer into the timeline is not needed
    // once send() suspends. No timeline lookup is passed, which makes send() post directly, and
    // the mode stays at its default, Anonymous, even when the target is the source chat.
    ForwardStore store(m_api, *message, m_revalidate, m_sessionToken, dragged.chatId);
    store.chooseDestination(target.id);
    const bool sent = co_await store.send();
    const std::optional<QString> error = store.error();
    store.dispose();
    if (sent)
        co_return QStringLiteral("Отправлено в «") + target.title + QStringLiteral("»");
    co_return error.value_or(QStringLiteral("Не удалось отправить"));
}

} // namespace quillora
