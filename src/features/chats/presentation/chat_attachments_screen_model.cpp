/*
 * Runs the page around the attachment tabs: it holds the tab index, pops the page on back, hands
 * message jumps to a callback and closes the page when the store reports lost access. After
 * dispose, called directly or by the destructor, these actions do nothing.
 */
#include "features/chats/presentation/chat_attachments_screen_model.h"

#include "features/chats/data/chat_attachment_store.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"

namespace quillora {

ChatAttachmentsScreenModel::ChatAttachmentsScreenModel(ChatAttachmentStore &store,
                                                       PageStack *pages, Overlays *overlays,
                                                       ShowInChat showInChat, QObject *parent)
    : QObject(parent),
      m_store(&store),
      m_pages(pages),
      m_overlays(overlays),
      m_showInChat(std::move(showInChat))
{
    connect(&store, &ChatAttachmentStore::changed, this, &ChatAttachmentsScreenModel::closeIfGone);
}

ChatAttachmentsScreenModel::~ChatAttachmentsScreenModel()
{
    dispose();
}

void ChatAttachmentsScreenModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
}

void ChatAttachmentsScreenModel::setCurrentTab(int tab)
{
    // Values are bounded to the two tabs: -3 becomes 0 and 7 becomes 1.
    const int bounded = tab <= 0 ? 0 : 1;
    if (m_disposed || bounded == m_currentTab)
        return;
    m_currentTab = bounded;
    emit changed();
}

QObject *ChatAttachmentsScreenModel::storeObject() const
{
    return m_store.data();
}

void ChatAttachmentsScreenModel::back()
{
    if (!m_disposed && m_pages && m_pages->depth() > 0)
        m_pages->pop();
}

void ChatAttachmentsScreenModel::showInChat(const QString &messageId)
{
    if (!m_disposed && m_showInChat)
        m_showInChat(messageId);
}

void ChatAttachmentsScreenModel::closeIfGone()
{
    if (m_disposed || m_closed || !m_store || !m_store->isAccessLost())
        return;
    // Returns before m_closed is set, so the next store change tries to close again.
    if (!m_pages || m_pages->depth() < 1)
        return;
    // Set before anything is closed, so a store change arriving during the steps below cannot pop
    // a second page.
    m_closed = true;
    // A viewer or player opened over the page is a layer of the overlay service.
    if (m_overlays)
        m_overlays->dismissAll();
    m_pages->pop();
}

} // namespace quillora

#include "moc_chat_attachments_screen_model.cpp"
