// What the conversation does to one message: edit it in the composer, delete it with a
// confirmation, reply, retry a failed send, pin or unpin, open or start its thread.

#include "features/conversation/presentation/composer/conversation_composer.h"

#include "core/async/spawn.h"
#include "features/conversation/presentation/composer/message_composer_model.h"
#include "features/conversation/presentation/composer/message_editor.h"
#include "features/conversation/presentation/threads/thread_title.h"
#include "features/messages/data/timeline_store.h"
#include "ui/kit/lucide_glyphs.h"
#include "ui/kit/overlays.h"

#include <QTimer>

namespace quillora {

// The id comes from the editor's own copy of the message, so it can be read even when the timeline
// no longer holds that message.
std::optional<QString> ConversationComposer::editingId() const
{
    if (!m_editor)
        return std::nullopt;
    return m_editor->message().id;
}

bool ConversationComposer::isEditing(const QString &messageId) const
{
    // The open editor is checked first, then the timeline. The second check matters after
    // cancelEdit(): closing the editor does not stop a save already awaited in saveEdit(), so a
    // message can still be saving with no editor open.
    if (m_editor && m_editor->message().id == messageId)
        return true;
    if (!m_inputs.timeline)
        return false;
    const Message *message = m_inputs.timeline->messageById(messageId);
    return message && m_inputs.timeline->isEditing(*message);
}

// Builds the editor and its strip together and announces them once both exist. An unknown id
// leaves the current reply and edit untouched; a known one ends both before the new edit opens.
void ConversationComposer::startEdit(const QString &messageId)
{
    if (m_disposed || !m_inputs.timeline)
        return;
    const Message *found = m_inputs.timeline->messageById(messageId);
    if (!found)
        return;
    // Copied before the calls below, because the timeline owns what the pointer refers to and may
    // change while the reply is dropped.
    const Message message = *found;
    m_inputs.timeline->cancelReply();
    // An earlier edit is discarded along with its unsaved text. closeEditor() emits nothing, so
    // listeners first hear of the switch below, when the new strip is in place.
    closeEditor();
    m_editor = new MessageEditor(message, this);
    QPointer self(this);
    MessageComposerHooks hooks;
    // The text and spans passed in are ignored, since saveEdit() reads them from the editor. The
    // hook answers true as soon as the save is spawned, so true means "taken", not "saved"; a
    // failure shows up later as the editor's error.
    hooks.onSend = [self](QString, QList<MentionSpan>, bool) -> QCoro::Task<bool> {
        if (self)
            spawn(self->saveEdit(), "conversation save edit");
        co_return true;
    };
    hooks.mentionPanelClaimsEnter = [self] { return self && self->mentionPanelClaimsEnter(); };
    MessageComposerModel::Config config;
    config.controller = m_editor->controller();
    config.mentionDraft = m_editor->mentions();
    config.sendLabel = QStringLiteral("Сохранить");
    config.sendIcon = glyph::kCheck;
    // The text must stay in the field while the save runs: if it fails, the user goes on from the
    // same words.
    config.clearsOnSend = false;
    config.canSendEmpty = false;
    // An earlier save of this same message may still be running, for example after a cancel and a
    // reopen; the strip then starts disabled.
    config.enabled = !m_inputs.timeline->isEditing(message);
    m_editComposer = new MessageComposerModel(std::move(config), std::move(hooks), this);
    emit composerChanged();
    emit changed();
    // After the frame that shows the editing strip.
    QTimer::singleShot(0, this, [self, editor = QPointer<MessageEditor>(m_editor)] {
        // By the time this runs the edit may have been cancelled or another one opened. Focus is
        // requested only if the editor that scheduled it is still the current one.
        if (self && self->mounted() && editor && self->m_editor == editor)
            emit self->focusComposer();
    });
}

// Drops the strip and then the editor, in that order because the strip was configured with the
// editor's controller and mentions. Deletion is deferred, as the call may come from inside one of
// these objects. Callers emit the change signals themselves.
void ConversationComposer::closeEditor()
{
    if (m_editComposer) {
        m_editComposer->dispose();
        m_editComposer->deleteLater();
        m_editComposer = nullptr;
    }
    if (m_editor) {
        m_editor->dispose();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
}

// Sends the editor's current text and spans to the timeline, then either closes the edit or leaves
// it open with an error. The guarded pointers are taken before the wait because the view, the
// editor and the timeline can each go away during it.
QCoro::Task<> ConversationComposer::saveEdit()
{
    QPointer self(this);
    QPointer<MessageEditor> editor = m_editor;
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    if (!editor || !timeline)
        co_return;
    const EditOutcome outcome = co_await timeline->editMessage(
        editor->message(), editor->spans(), editor->controller()->text());
    // A result that arrives after the edit was cancelled or replaced is dropped, so it cannot
    // close or mark a different edit. self is tested first, as mounted() reads this object's
    // members.
    if (!self || !mounted() || !editor || m_editor != editor)
        co_return;
    if (!outcome.error) {
        cancelEdit();
        co_return;
    }
    // A conflict gets its own fixed text in place of the reported one. Reading the error is valid
    // here, since the branch above returned when there was none.
    editor->setError(outcome.conflict ? conflictText() : *outcome.error);
    if (m_editComposer)
        m_editComposer->setEnabled(!editSaving());
    emit changed();
}

void ConversationComposer::cancelEdit()
{
    if (!m_editor)
        return;
    closeEditor();
    emit composerChanged();
    emit changed();
}

// Keeps the open edit in step with the timeline's version of the message. If that message is
// missing, deleted or a tombstone, the edit closes and its text is lost; otherwise the editor
// takes the newer version and listeners are told only if it reports a change.
void ConversationComposer::rebaseEditor()
{
    if (m_disposed || !m_editor || !m_inputs.timeline)
        return;
    const Message *current = m_inputs.timeline->messageById(m_editor->message().id);
    if (!current || current->deletedAt || current->content.isTombstone()) {
        cancelEdit();
        return;
    }
    if (m_editor->rebaseOnto(*current))
        emit changed();
}

void ConversationComposer::deleteMessage(const QString &messageId)
{
    spawn(deleteNow(messageId), "conversation delete");
}

// The id is taken by value so that it lives in the coroutine's frame across the waits; the
// caller's reference may be gone by then.
QCoro::Task<> ConversationComposer::deleteNow(QString messageId)
{
    QPointer self(this);
    Overlays *overlays = m_inputs.overlays;
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    if (!overlays || !timeline)
        co_return;
    const Message *found = timeline->messageById(messageId);
    if (!found)
        co_return;
    // The dialog can stay open for long while the timeline changes, so the deletion works from a
    // copy and not from the pointer.
    const Message message = *found;
    ConfirmRequest request;
    request.title = QStringLiteral("Удалить сообщение?");
    request.message = QStringLiteral("Его больше не увидит никто в этом чате, и вернуть будет нельзя.");
    request.confirmLabel = QStringLiteral("Удалить");
    request.cancelLabel = QStringLiteral("Отмена");
    request.destructive = true;
    const bool confirmed = co_await overlays->confirm(request);
    if (!confirmed || !self || !mounted() || !timeline)
        co_return;
    const std::optional<QString> failure = co_await timeline->deleteMessage(message);
    if (failure && self && self->mounted())
        self->toast(*failure);
}

void ConversationComposer::reply(const QString &messageId)
{
    if (m_disposed || !m_inputs.timeline)
        return;
    const Message *found = m_inputs.timeline->messageById(messageId);
    if (!found)
        return;
    const Message message = *found;
    m_inputs.timeline->replyTo(message);
    emit focusComposer();
    emit goToNewest();
}

void ConversationComposer::cancelReply()
{
    if (!m_disposed && m_inputs.timeline)
        m_inputs.timeline->cancelReply();
}

void ConversationComposer::retry(const QString &messageId)
{
    spawn(retryNow(messageId), "conversation retry send");
}

QCoro::Task<> ConversationComposer::retryNow(QString messageId)
{
    QPointer self(this);
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    if (!timeline)
        co_return;
    const Message *found = timeline->messageById(messageId);
    if (!found)
        co_return;
    const Message message = *found;
    const bool accepted = co_await timeline->retry(message);
    // The client id is read from the copy made before the wait. A refused retry, or a message
    // without a client id, does not reach onRetried.
    if (!self || !mounted() || !accepted || !message.clientId)
        co_return;
    if (m_inputs.onRetried)
        m_inputs.onRetried(*message.clientId);
}

void ConversationComposer::pin(const QString &messageId)
{
    spawn(pinNow(messageId), "conversation pin");
}

// Works as a toggle: the pin state at the moment of the call decides the direction, so a pinned
// message is unpinned and any other is pinned. Only a failure produces a toast.
QCoro::Task<> ConversationComposer::pinNow(QString messageId)
{
    QPointer self(this);
    // The toast service is taken first: it outlives the view.
    Overlays *overlays = m_inputs.overlays;
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    if (!timeline)
        co_return;
    const Message *found = timeline->messageById(messageId);
    if (!found)
        co_return;
    const Message message = *found;
    const std::optional<QString> failure = timeline->isPinned(message.id)
                                               ? co_await timeline->unpin(message)
                                               : co_await timeline->pin(message);
    if (failure && overlays && self && self->mounted())
        overlays->showToast(*failure, AppToastTone::Failure);
}

void ConversationComposer::unpinById(const QString &messageId)
{
    spawn(unpinByIdNow(messageId), "conversation unpin");
}

// Unlike pinNow(), this passes the id straight on without looking the message up, so it also works
// for a pin whose message the timeline does not hold.
QCoro::Task<> ConversationComposer::unpinByIdNow(QString messageId)
{
    QPointer self(this);
    Overlays *overlays = m_inputs.overlays;
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    if (!timeline)
        co_return;
    const std::optional<QString> failure = co_await timeline->unpinById(messageId);
    if (failure && overlays && self && self->mounted())
        overlays->showToast(*failure, AppToastTone::Failure);
}

void ConversationComposer::thread(const QString &messageId)
{
    spawn(threadNow(messageId), "conversation thread");
}

QCoro::Task<> ConversationComposer::threadNow(QString messageId)
{
    QPointer self(this);
    if (!m_inputs.timeline)
        co_return;
    const Message *found = m_inputs.timeline->messageById(messageId);
    if (!found)
        co_return;
    const Message message = *found;
    if (message.thread) {
        if (m_inputs.onOpenThread)
            m_inputs.onOpenThread(message.thread->id);
        co_return;
    }
    Overlays *overlays = m_inputs.overlays;
    // While one start is pending, a second is dropped silently, even for another message. Opening
    // an existing thread is handled above and is not held back by this.
    if (m_threadStartFor || !overlays)
        co_return;
    // Only a plain text proposes a title: its first line with text, cut to the title's limit.
    const QString suggested = message.content.isPlainText()
                                  ? suggestedThreadTitle(message.content.display())
                                  : QString();
    // One start at a time, also while the sheet is open.
    m_threadStartFor = message.id;
    // In the wide layout the conversation lies in the detail pane: the sheet rises there.
    const bool inPane = !m_inputs.onBack;
    const std::optional<QString> title = co_await askThreadTitle(*overlays, inPane, suggested);
    // Checked alone and first: if the composer is gone, even resetting m_threadStartFor would
    // touch freed memory.
    if (!self)
        co_return;
    // No value means the sheet was dismissed, which ends the start. An empty title is a different
    // answer and goes on.
    if (!title || !mounted()) {
        m_threadStartFor.reset();
        co_return;
    }
    // A copy of the callback, so that it stays alive through the wait even if the inputs are
    // replaced meanwhile.
    auto start = m_inputs.onStartThread;
    if (start) {
        try {
            // An empty title is passed as no title: "" becomes nullopt, while "План" is passed as
            // it is.
            co_await start(message, title->isEmpty() ? std::nullopt : std::optional<QString>(*title));
        } catch (const std::exception &) {
            // the home reports its own failures
        }
    }
    // Reached after success and after a caught exception alike. Without this reset, each later
    // attempt to start a thread would stop at the pending check above.
    if (self)
        m_threadStartFor.reset();
}

} // namespace quillora
