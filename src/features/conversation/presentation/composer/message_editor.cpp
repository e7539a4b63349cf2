/*
 * Keeps the text and mentions of one edit apart from the stored message: both are seeded from its
 * content once, and rebasing later replaces only the message.
 */
#include "features/conversation/presentation/composer/message_editor.h"

#include "features/messages/domain/message_annotations.h"

namespace quillora {

MessageEditor::MessageEditor(Message message, QObject *parent)
    : QObject(parent), m_message(std::move(message))
{
    m_controller = new TextEditingModel(this);
    m_controller->setText(m_message.content.display()); // the caret at the end
    // Made after the text is set, since the seeded mentions refer to positions in it.
    m_mentions = new MentionDraft(*m_controller,
                                  MentionDraft::seedFrom(mentionsOf(m_message.content)), this);
}

MessageEditor::~MessageEditor()
{
    dispose();
}

bool MessageEditor::rebaseOnto(const Message &newer)
{
    // An equal or older revision is refused, so late or repeated updates cannot roll the message
    // back.
    if (newer.id != m_message.id || newer.revision <= m_message.revision)
        return false;
    m_message = newer;
    return true;
}

QList<MentionSpan> MessageEditor::spans() const
{
    return m_mentions->spansForSend();
}

void MessageEditor::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_mentions->dispose();
}

} // namespace quillora

#include "moc_message_editor.cpp"
