#include "features/conversation/presentation/qml_types/timeline_row_base.h"

namespace quillora {

void TimelineRowBase::setConversation(ConversationViewModel *conversation)
{
    if (conversation == m_conversation)
        return;
    disconnect(m_conversationChanges);
    m_conversation = conversation;
    if (conversation) {
        m_conversationChanges = connect(conversation, &ConversationViewModel::changed, this,
                                        &TimelineRowBase::followSelecting);
        // A conversation that goes before its rows leaves them picking nothing.
        connect(conversation, &QObject::destroyed, this, &TimelineRowBase::followSelecting,
                Qt::UniqueConnection);
    }
    emit conversationChanged();
    followSelecting();
}

void TimelineRowBase::followSelecting()
{
    const bool selecting = m_conversation && m_conversation->selecting();
    if (selecting == m_selecting)
        return;
    m_selecting = selecting;
    emit selectingChanged();
}

} // namespace quillora

#include "moc_timeline_row_base.cpp"
