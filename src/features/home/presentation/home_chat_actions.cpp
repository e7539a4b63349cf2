// The chat actions the home screen carries out for the chat list and the archive screen: pin,
// mute, archive, unarchive, leave and delete (the last two after a confirmation), a message
// dropped on a row, and the toasts for chats that left the list. Every outcome is a toast;
// success is silent where the row itself shows it.

#include "features/home/presentation/home_view_model.h"

#include "core/async/spawn.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/chats/domain/describe_departure.h"
#include "features/messages/data/dropped_forward.h"
#include "ui/kit/overlays.h"

namespace quillora {

QCoro::Task<> HomeViewModel::setPinned(ChatListItem chat)
{
    if (m_disposed)
        co_return;
    auto pending = m_services.chats.setPinned(chat.id, !chat.pinned);
    co_await preference(std::move(pending));
}

QCoro::Task<> HomeViewModel::setMuted(ChatListItem chat, std::optional<Instant> labelShownAt)
{
    if (m_disposed)
        co_return;
    // The opposite of what the chat was when its label was worked out, so the command does
    // what the label the person acted on said, even when a timed mute ended in between.
    const Instant at = labelShownAt.value_or(m_services.clock.now());
    auto pending = m_services.chats.setMuted(chat.id, !chat.mutedAt(at));
    co_await preference(std::move(pending));
}

QCoro::Task<> HomeViewModel::preference(QCoro::Task<std::optional<QString>> pending)
{
    Overlays &overlays = m_services.overlays;
    QPointer self(this);
    const std::optional<QString> failure = co_await pending;
    if (self && !m_disposed && failure)
        overlays.showToast(*failure, AppToastTone::Failure);
}

QCoro::Task<> HomeViewModel::archiveChat(ChatListItem chat)
{
    if (m_disposed)
        co_return;
    Overlays &overlays = m_services.overlays;
    QPointer self(this);
    auto pending = m_services.chats.setArchived(chat.id, true);
    const std::optional<QString> failure = co_await pending;
    if (!self || m_disposed)
        co_return;
    if (failure)
        overlays.showToast(*failure, AppToastTone::Failure);
    else
        spawn(archive().refresh(), "archive refresh"); // so the archive entry counts the chat
}

QCoro::Task<std::optional<QString>> HomeViewModel::unarchive(ChatListItem chat)
{
    QPointer self(this);
    auto pending = m_services.chats.setArchived(chat.id, false);
    const std::optional<QString> failure = co_await pending;
    if (!failure && self && !m_disposed)
        archive().forget(chat.id);
    co_return std::optional<QString>(failure);
}

QCoro::Task<> HomeViewModel::deleteChat(ChatListItem chat)
{
    ChatListStore *chats = &m_services.chats;
    const QString chatId = chat.id;
    auto action = [chats, chatId] { return chats->deleteChat(chatId); };
    co_await confirmed(QStringLiteral("Удалить"),
                       QStringLiteral("Переписка с «") + chat.title
                           + QStringLiteral("» станет недоступна обоим. Отменить это нельзя."),
                       std::move(action), QStringLiteral("Удалить чат?"));
}

QCoro::Task<> HomeViewModel::leaveChat(ChatListItem chat)
{
    ChatListStore *chats = &m_services.chats;
    const QString chatId = chat.id;
    auto action = [chats, chatId] { return chats->leave(chatId); };
    co_await confirmed(QStringLiteral("Покинуть"),
                       QStringLiteral("«") + chat.title
                           + QStringLiteral("» пропадёт из списка, и переписка станет недоступна. "
                                            "Вернуться сможете, только если вас добавят снова."),
                       std::move(action), QStringLiteral("Покинуть группу?"));
}

QCoro::Task<> HomeViewModel::confirmed(QString confirmLabel, QString message,
                                       std::function<QCoro::Task<std::optional<QString>>()> action,
                                       QString title)
{
    if (m_disposed)
        co_return;
    ConfirmRequest request;
    request.title = std::move(title);
    request.message = std::move(message);
    request.confirmLabel = std::move(confirmLabel);
    request.cancelLabel = QStringLiteral("Отмена");
    request.destructive = true;
    Overlays &overlays = m_services.overlays;
    QPointer self(this);
    const bool yes = co_await overlays.confirm(std::move(request));
    if (!yes || !self || m_disposed)
        co_return; // cancelled or dismissed: nothing is sent
    auto pending = action();
    const std::optional<QString> failure = co_await pending;
    // The row leaves the list through the chat list; only a failure is told.
    if (failure)
        overlays.showToast(*failure, AppToastTone::Failure);
}

QCoro::Task<> HomeViewModel::forwardDropped(ChatListItem target, DraggedMessage dragged)
{
    if (m_disposed)
        co_return;
    QPointer self(this);
    AuthRepository *auth = &m_services.auth;
    DroppedForward forwarder(
        m_services.messages, m_services.sessionToken,
        [self](const QString &chatId) { return self ? self->openTimeline(chatId) : nullptr; },
        [auth] { spawn(auth->revalidate(), "drop revalidate"); });
    Overlays &overlays = m_services.overlays;
    auto pending = forwarder.to(std::move(target), std::move(dragged));
    const std::optional<QString> text = co_await pending;
    // Success and failure alike in the neutral tone; nothing when the source was not open.
    if (text && self && !m_disposed)
        overlays.showToast(*text, AppToastTone::Neutral);
}

void HomeViewModel::sayWhyItLeft(const ChatDeparture &departure)
{
    if (m_disposed)
        return;
    const auto [text, tone] = describeDeparture(departure);
    m_services.overlays.showToast(text, tone);
}

void HomeViewModel::refreshReadArchive(const QString &)
{
    if (m_disposed)
        return;
    // An archive never loaded stays unloaded.
    ArchivedChatsStore &store = archive();
    if (store.phase() != ArchivePhase::idle)
        spawn(store.refresh(), "archive refresh");
}

ChatListItemPtr HomeViewModel::listedOrHeld(const QString &chatId) const
{
    return m_services.chats.byId(chatId);
}

void HomeViewModel::runAction(QCoro::Task<> action, const char *what)
{
    spawn(std::move(action), what);
}

void HomeViewModel::togglePinned(const QString &chatId)
{
    if (const ChatListItemPtr row = listedOrHeld(chatId))
        runAction(setPinned(*row), "pin chat");
}

void HomeViewModel::toggleMuted(const QString &chatId, qint64 labelShownAtMs)
{
    const ChatListItemPtr row = listedOrHeld(chatId);
    if (!row)
        return;
    std::optional<Instant> at;
    if (labelShownAtMs > 0)
        at = Instant::fromMillis(labelShownAtMs);
    runAction(setMuted(*row, at), "mute chat");
}

void HomeViewModel::archiveChatById(const QString &chatId)
{
    if (const ChatListItemPtr row = listedOrHeld(chatId))
        runAction(archiveChat(*row), "archive chat");
}

void HomeViewModel::leaveChatById(const QString &chatId)
{
    if (const ChatListItemPtr row = listedOrHeld(chatId))
        runAction(leaveChat(*row), "leave chat");
}

void HomeViewModel::deleteChatById(const QString &chatId)
{
    if (const ChatListItemPtr row = listedOrHeld(chatId))
        runAction(deleteChat(*row), "delete chat");
}

} // namespace quillora
