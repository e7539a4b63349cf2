/*
 * Presents one forward to its QML dialog. The store holds the message, destination, mode and
 * sending state, while the model adds the chat list and the search text; its getters read the
 * store afresh, and a change in the store or the search raises the same signal.
 * showForwardDialog() makes the model, waits until the dialog closes and returns its result.
 */
#include "features/conversation/presentation/actions/forward_dialog_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/chats/domain/chat_row_view.h"
#include "features/messages/data/forward_store.h"
#include "ui/kit/overlays.h"

#include <QColor>
#include <QVariantMap>

namespace quillora {

ForwardModeLabels forwardModeLabels(ForwardMode mode)
{
    switch (mode) {
    case ForwardMode::Attributed:
        return {QStringLiteral("С автором"), QStringLiteral("Видно, кто написал")};
    case ForwardMode::Anonymous:
        return {QStringLiteral("Без автора"), QStringLiteral("Видно, что переслано")};
    case ForwardMode::Copy:
        return {QStringLiteral("Как своё"), QStringLiteral("Только текст")};
    }
    // A value without a case above gets empty labels.
    return {};
}

ForwardDialogModel::ForwardDialogModel(ForwardStore &store, QList<ChatListItemPtr> chats,
                                       QObject *parent)
    : QObject(parent), m_store(&store), m_chats(std::move(chats))
{
    connect(&store, &ForwardStore::changed, this, &ForwardDialogModel::changed);
}

QString ForwardDialogModel::quote() const
{
    // Without a store the getters answer with empty values or false instead of failing.
    return m_store ? m_store->message().content.display() : QString();
}

void ForwardDialogModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
}

QList<ChatListItemPtr> ForwardDialogModel::visibleChats() const
{
    // The needle is trimmed and lower-cased, so a search of spaces shows the whole list and " РАБ
    // " finds "Работа".
    const QString needle = trimUnicode(m_search).toLower();
    if (needle.isEmpty())
        return m_chats;
    QList<ChatListItemPtr> shown;
    for (const ChatListItemPtr &chat : m_chats)
        if (chat && chat->title.toLower().contains(needle))
            shown.append(chat);
    return shown;
}

QVariantList ForwardDialogModel::chatRows() const
{
    // While no destination is chosen this is empty, and the check below keeps each row unmarked.
    const QString chosen = m_store ? m_store->destinationText() : QString();
    QVariantList rows;
    for (const ChatListItemPtr &chat : visibleChats()) {
        const ChatRowView view(*chat);
        rows.append(QVariantMap{{QStringLiteral("id"), chat->id},
                                {QStringLiteral("title"), chat->title},
                                {QStringLiteral("initials"), view.initials()},
                                {QStringLiteral("color"), QColor::fromRgba(view.avatarColor())},
                                {QStringLiteral("chosen"), !chosen.isEmpty() && chat->id == chosen}});
    }
    return rows;
}

QVariantList ForwardDialogModel::modeRows() const
{
    QVariantList rows;
    if (!m_store)
        return rows;
    for (ForwardMode mode : m_store->availableModes()) {
        const ForwardModeLabels labels = forwardModeLabels(mode);
        rows.append(QVariantMap{{QStringLiteral("name"), toName(mode)},
                                {QStringLiteral("label"), labels.label},
                                {QStringLiteral("hint"), labels.hint},
                                {QStringLiteral("chosen"), m_store->mode() == mode}});
    }
    return rows;
}

QString ForwardDialogModel::error() const
{
    return m_store ? m_store->errorText() : QString();
}

bool ForwardDialogModel::canSend() const
{
    return m_store && m_store->canSend();
}

bool ForwardDialogModel::sending() const
{
    return m_store && m_store->sending();
}

void ForwardDialogModel::choose(const QString &chatId)
{
    // A choice made during a send is ignored, so the dialog cannot change the destination under
    // it. chooseMode() does the same for the mode.
    if (m_store && !m_store->sending())
        m_store->chooseDestination(chatId);
}

void ForwardDialogModel::chooseMode(const QString &name)
{
    if (m_store && !m_store->sending())
        m_store->chooseModeByName(name);
}

void ForwardDialogModel::send()
{
    spawn(sendNow(), "forward dialog send");
}

QCoro::Task<> ForwardDialogModel::sendNow()
{
    // The model and the store are both guarded, as either may go away while the send is waited
    // for.
    QPointer<ForwardDialogModel> self(this);
    QPointer<ForwardStore> store = m_store;
    if (!store || !store->canSend())
        co_return;
    const bool sent = co_await store->send();
    // Only success closes the dialog. After a failure it stays open, and error() gives the store's
    // text.
    if (sent && self)
        emit self->closeWith(true);
}

QUrl ForwardDialogModel::source()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/conversation/presentation/ForwardDialog.qml"));
}

QCoro::Task<bool> showForwardDialog(Overlays &overlays, ForwardStore &store,
                                    QList<ChatListItemPtr> chats)
{
    auto *model = new ForwardDialogModel(store, std::move(chats));
    QPointer<ForwardDialogModel> dialog(model);
    ModalRequest request;
    request.source = ForwardDialogModel::source();
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model)}};
    request.placement = PaneModalPlacement::Centre;
    const std::optional<QVariant> closed = co_await overlays.open(std::move(request));
    // The model was made here without a parent, so it is released here, unless it was deleted
    // during the wait.
    if (dialog)
        dialog->deleteLater();
    // A dialog closed without a value counts as not sent, just like one closed with false.
    co_return closed.has_value() && closed->toBool();
}

} // namespace quillora

#include "moc_forward_dialog_model.cpp"
