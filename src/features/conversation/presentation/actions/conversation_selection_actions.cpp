// What the selection bar does with the picked messages: copy their texts as one block, forward
// them, or delete them after one confirmation.

#include "features/conversation/presentation/conversation_view_model.h"

#include "core/async/spawn.h"
#include "core/platform/text_clipboard.h"
#include "features/messages/data/timeline_store.h"
#include "ui/kit/overlays.h"

namespace quillora {

namespace {

// A picked message's part of the copied block: plain text, a snippet's source, a file's
// caption, else the content's fallback.
QString selectionPartOf(const Message &message)
{
    const MessageContent &content = message.content;
    if (content.type == QStringLiteral("text") && content.version == 1) {
        const auto text = content.data.find("text");
        if (text != content.data.end() && text->is_string() && !text->get<std::string>().empty())
            return QString::fromStdString(text->get<std::string>());
        return content.fallback;
    }
    if (content.isSnippet())
        if (const std::optional<CodeSnippet> snippet = content.snippet())
            return snippet->source;
    if (content.isAttachment())
        if (const std::optional<MessageCaption> caption = content.caption())
            return caption->text;
    return content.fallback;
}

} // namespace

std::optional<QString> ConversationViewModel::selectionText() const
{
    if (!m_inputs.timeline || !m_selection->active())
        return std::nullopt;
    QStringList parts;
    for (const Message &message : m_selection->ordered(m_inputs.timeline->messages())) {
        const QString text = selectionPartOf(message);
        if (text.isEmpty())
            continue;
        if (showsSenders() && message.sender && !message.sender->displayName.isEmpty())
            parts.append(message.sender->displayName + QStringLiteral(":\n") + text);
        else
            parts.append(text);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral("\n\n"));
}

bool ConversationViewModel::canForwardSelection() const
{
    return m_inputs.timeline && m_inputs.onForwardMany
        && !m_selection->ordered(m_inputs.timeline->messages()).isEmpty();
}

bool ConversationViewModel::canDeleteSelection() const
{
    if (!m_inputs.timeline)
        return false;
    const QList<Message> picked = m_selection->ordered(m_inputs.timeline->messages());
    if (picked.isEmpty())
        return false;
    for (const Message &message : picked)
        if (message.isSystem() || (!m_inputs.timeline->isMine(message) && !m_inputs.canModerate))
            return false;
    return true;
}

void ConversationViewModel::copySelection()
{
    spawn(copySelectionNow(), "conversation copy selection");
}

QCoro::Task<> ConversationViewModel::copySelectionNow()
{
    QPointer<ConversationViewModel> self(this);
    const std::optional<QString> text = selectionText();
    if (!text)
        co_return;
    const bool written = co_await textClipboard().setText(*text);
    // A clipboard that refused keeps the selection, so the person may try again.
    if (written && self && !m_disposed)
        m_selection->exit();
}

void ConversationViewModel::forwardSelection()
{
    if (m_disposed || !m_inputs.timeline || !m_inputs.onForwardMany)
        return;
    QList<Message> picked = m_selection->ordered(m_inputs.timeline->messages());
    if (picked.isEmpty())
        return;
    m_selection->exit();
    spawn(m_inputs.onForwardMany(std::move(picked)), "conversation forward selection");
}

bool ConversationViewModel::selectionBarKey(int key, int modifiers)
{
    if (m_disposed || !selecting())
        return false;
    const Qt::KeyboardModifiers held =
        Qt::KeyboardModifiers(modifiers) & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (key == Qt::Key_Escape && held == Qt::NoModifier) {
        exitSelection();
        return true;
    }
    // Ctrl+C with nothing to copy is left to whatever else takes it.
    if (key == Qt::Key_C && held == Qt::ControlModifier && canCopySelection()) {
        copySelection();
        return true;
    }
    if (key == Qt::Key_Delete && held == Qt::NoModifier && canDeleteSelection()) {
        deleteSelection();
        return true;
    }
    return false;
}

void ConversationViewModel::deleteSelection()
{
    spawn(deleteSelectionNow(), "conversation delete selection");
}

QCoro::Task<> ConversationViewModel::deleteSelectionNow()
{
    QPointer<ConversationViewModel> self(this);
    // The deletions belong to the chat's store, which outlives this view; the failures are told
    // on the window's overlays, taken now.
    QPointer<TimelineStore> store = m_inputs.timeline;
    Overlays *overlays = m_inputs.overlays;
    if (m_disposed || !store || !overlays || !canDeleteSelection())
        co_return;
    const QList<Message> picked = m_selection->ordered(store->messages());
    ConfirmRequest request;
    request.title = QStringLiteral("Удалить сообщения (%1)?").arg(picked.size());
    request.message =
        QStringLiteral("Их больше не увидит никто в этом чате, и вернуть будет нельзя.");
    request.confirmLabel = QStringLiteral("Удалить");
    request.cancelLabel = QStringLiteral("Отмена");
    request.destructive = true;
    const bool confirmed = co_await overlays->confirm(request);
    if (!confirmed || !self || m_disposed || !store)
        co_return;
    m_selection->exit();
    int failures = 0;
    for (const Message &message : picked) {
        // A store ended meanwhile (the account signed out) deleted nothing more.
        if (!store || store->isDisposed() || co_await store->deleteMessage(message))
            ++failures;
    }
    if (failures > 0)
        overlays->showToast(QStringLiteral("Не удалось удалить: %1").arg(failures),
                            AppToastTone::Failure);
}

} // namespace quillora
