/*
 * Runs a forward as a coroutine over short-lived ForwardStore objects, one for each message, and
 * reports the outcome in a toast. The dialog works on the first store and yields the destination
 * and mode; further stores are given both and sent one after another without a dialog. EndsStore
 * ties each store to a scope, so whatever is needed from a store is copied out before that scope
 * closes.
 */
#include "features/home/presentation/message_forwarding.h"

#include "features/chats/data/chat_list_store.h"
#include "ui/kit/overlays.h"

#include <exception>

namespace quillora {

namespace {

// Ends a forward's store when the step that used it is over, however it ended.
class EndsStore {
public:
    explicit EndsStore(ForwardStore *store) : m_store(store) {}
    // Disposes at once but leaves the deletion to the event loop, so the object still exists for
    // calls under way when the scope ends.
    ~EndsStore()
    {
        m_store->dispose();
        m_store->deleteLater();
    }
    EndsStore(const EndsStore &) = delete;
    EndsStore &operator=(const EndsStore &) = delete;

private:
    ForwardStore *m_store;
};

// Hands over a store without a parent; the caller puts it into an EndsStore right away so that
// every way out ends it.
ForwardStore *newStore(const ForwardingServices &services, const QString &sourceChatId,
                       const Message &message)
{
    return new ForwardStore(services.messages, message, services.revalidate,
                            services.sessionToken, sourceChatId, services.openTimeline);
}

// The destination's title among the chat list's rows.
std::optional<QString> titleOf(const QPointer<ChatListStore> &chats, const QString &chatId)
{
    // No title is not an error: the callers then show a toast that leaves the chat unnamed.
    if (!chats)
        return std::nullopt;
    for (const ChatListItemPtr &row : chats->items()) {
        if (row->id == chatId)
            return row->title;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<> forwardMessage(ForwardingServices services, QString sourceChatId, Message message,
                             std::function<bool()> paneShown)
{
    if (!services.dialog)
        co_return;
    ForwardStore *store = newStore(services, sourceChatId, message);
    const EndsStore ends(store);
    const bool forwarded = co_await services.dialog(*store);
    const std::optional<QString> destination = store->destination();
    // paneShown is asked after the dialog has ended, since the person may have left the chat while
    // it was open.
    if (!forwarded || !paneShown() || !destination || *destination == sourceChatId)
        co_return; // a forward into the same chat is seen there
    const std::optional<QString> title = titleOf(services.chats, *destination);
    services.overlays.showToast(title ? QStringLiteral("Переслано в «%1»").arg(*title)
                                      : QStringLiteral("Сообщение переслано"),
                                AppToastTone::Success);
}

QCoro::Task<> forwardMessages(ForwardingServices services, QString sourceChatId,
                              QList<Message> messages, std::function<bool()> paneShown)
{
    if (messages.isEmpty())
        co_return;
    if (messages.size() == 1) {
        co_await forwardMessage(std::move(services), std::move(sourceChatId),
                                messages.constFirst(), std::move(paneShown));
        co_return;
    }
    if (!services.dialog)
        co_return;
    // Taken before the first suspension, so the summary does not depend on the pane that started
    // the run.
    Overlays &overlays = services.overlays;
    std::optional<QString> destination;
    ForwardMode mode = ForwardMode::Anonymous;
    {
        // This scope ends the first store before the others are made; destination and mode are
        // copied out because the store is gone afterwards.
        ForwardStore *first = newStore(services, sourceChatId, messages.constFirst());
        const EndsStore ends(first);
        const bool forwarded = co_await services.dialog(*first);
        if (!forwarded || !paneShown())
            co_return;
        destination = first->destination();
        mode = first->mode();
    }
    if (!destination)
        co_return;

    // Confirmed: the rest go whatever happens to the pane from here on.
    int failures = 0;
    // Starts at 1, because the dialog has already forwarded message 0. Each send is awaited before
    // the next store is made, which keeps the messages in list order.
    for (qsizetype index = 1; index < messages.size(); ++index) {
        ForwardStore *store = newStore(services, sourceChatId, messages.at(index));
        const EndsStore ends(store);
        store->chooseDestination(*destination);
        store->chooseMode(mode); // a mode this store does not allow is not taken
        bool sent = false;
        try {
            sent = co_await store->send();
        } catch (const std::exception &) {
            sent = false; // counted below like any send that did not succeed
        }
        if (!sent)
            ++failures;
    }

    // The first message counts as forwarded, since a dialog that did not forward it has returned
    // above. With 5 messages and 2 failed sends this is 3, and the toast names 3 and 2.
    const qsizetype forwarded = messages.size() - failures;
    if (failures > 0) {
        overlays.showToast(QStringLiteral("Переслано: %1, не удалось: %2")
                               .arg(forwarded)
                               .arg(failures),
                           AppToastTone::Caution);
        co_return;
    }
    const std::optional<QString> title = titleOf(services.chats, *destination);
    const QString count = QString::number(forwarded);
    // Both values go into one arg call, so a chat title that itself contains "%2" is not filled in
    // with the count.
    overlays.showToast(title ? QStringLiteral("Переслано в «%1»: %2").arg(*title, count)
                             : QStringLiteral("Переслано сообщений: %1").arg(count),
                       AppToastTone::Success);
}

} // namespace quillora
