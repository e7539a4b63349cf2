/*
 * Turns edits, key presses and paste requests on a text model it does not own into calls to the
 * owner's hooks. A controller change updates the blank or not blank state and the typing hooks.
 * Enter and the send button both run the sendNow() coroutine, which takes a snapshot, may clear
 * the field, awaits the owner's answer and hands a refused snapshot to restoreRefusedSend(). Owner
 * objects are held through QPointer, because they or the model may go while a coroutine is
 * suspended. After dispose(), sends, pastes and text changes have no further effect.
 */
#include "features/conversation/presentation/composer/message_composer_model.h"

#include "core/async/spawn.h"
#include "core/util/text_editing_model.h"
#include "core/util/trim_unicode.h"
#include "features/conversation/presentation/composer/link_preview_draft.h"

namespace quillora {

MessageComposerModel::MessageComposerModel(Config config, MessageComposerHooks hooks,
                                           QObject *parent)
    : QObject(parent), m_controller(config.controller), m_mentionDraft(config.mentionDraft),
      m_linkPreview(config.linkPreview), m_hooks(std::move(hooks)),
      m_sendLabel(std::move(config.sendLabel)), m_sendIcon(config.sendIcon),
      m_clearsOnSend(config.clearsOnSend), m_canSendEmpty(config.canSendEmpty),
      m_enabled(config.enabled)
{
    Q_ASSERT(m_controller);
    // Seeded before connecting, so a field that opens with a draft does not report a change on its
    // first edit.
    m_hadText = hasText();
    connect(m_controller, &TextEditingModel::changed, this, &MessageComposerModel::onChanged);
}

MessageComposerModel::~MessageComposerModel()
{
    dispose();
}

void MessageComposerModel::dispose()
{
    // May run twice, since the destructor calls it again after an owner's explicit call.
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

bool MessageComposerModel::hasText() const
{
    // Text made only of whitespace counts as blank, and so does a controller that has been
    // destroyed.
    return m_controller && !trimUnicode(QStringView(m_controller->text())).isEmpty();
}

bool MessageComposerModel::canSend() const
{
    return m_enabled && (hasText() || m_canSendEmpty);
}

void MessageComposerModel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void MessageComposerModel::setCanSendEmpty(bool can)
{
    if (can == m_canSendEmpty)
        return;
    m_canSendEmpty = can;
    emit changed();
}

// Every change of the value, caret moves included: the button follows the text and the typing
// marks follow whether it is blank (the typing store limits what goes out).
void MessageComposerModel::onChanged()
{
    if (m_disposed)
        return;
    const bool text = hasText();
    // Signals only when blankness flips: "" to "a" emits, "a" to "ab" does not. The typing hooks
    // below run on both.
    if (text != m_hadText) {
        m_hadText = text;
        emit changed();
    }
    if (text) {
        if (m_hooks.onTyping)
            m_hooks.onTyping();
    } else if (m_hooks.onStoppedTyping) {
        m_hooks.onStoppedTyping();
    }
}

bool MessageComposerModel::handleKey(int key, int modifiers, bool autoRepeat)
{
    // False leaves the key to the field, so a held Enter does not start one send per repeat.
    if (m_disposed || autoRepeat)
        return false;
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (modifiers & Qt::ShiftModifier)
        return false;
    // Asked only once the key is known to be a plain Enter, so the hook is not called for other
    // keys.
    if (m_hooks.mentionPanelClaimsEnter && m_hooks.mentionPanelClaimsEnter())
        return false;
    // Both ends are -1 when nothing is being composed.
    if (m_controller && m_controller->composingStart() >= 0 && m_controller->composingEnd() >= 0)
        return false; // the input method commits
    send();
    return true;
}

bool MessageComposerModel::leavesFieldOn(int key, int modifiers)
{
    return key == Qt::Key_Tab
           && (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

void MessageComposerModel::send()
{
    spawn(sendNow(), "composer send");
}

QCoro::Task<> MessageComposerModel::sendNow()
{
    if (m_disposed || !canSend() || !m_controller || !m_hooks.onSend)
        co_return;
    // Locals live in the coroutine frame. After the co_await below only these are used, never
    // members, because the model may be destroyed by then.
    QPointer<TextEditingModel> controller = m_controller;
    QPointer<MentionDraft> mentions = m_mentionDraft;
    QPointer<LinkPreviewDraft> preview = m_linkPreview;
    // Spans, snapshot and the suppressed flag are all read before anything is cleared, since
    // clearing would empty what they are read from.
    const QList<MentionSpan> spans = mentions ? mentions->spansForSend() : QList<MentionSpan>{};
    ComposerSnapshot snapshot{controller->text(),
                              controller->selectionStart(),
                              controller->selectionEnd(),
                              controller->composingStart(),
                              controller->composingEnd(),
                              mentions ? mentions->mentions() : QList<DraftMention>{},
                              {}};
    const bool suppressed = preview && preview->suppressed();
    // The owner gets the trimmed text, while the snapshot keeps the raw text so a refusal gives
    // back the exact spacing and caret.
    const QString text = trimUnicode(snapshot.text);
    const bool clears = m_clearsOnSend;
    if (clears) {
        if (preview)
            snapshot.dismissed = preview->takeDismissed();
        controller->clear();
        if (mentions)
            mentions->clearMentions();
    }
    // Called here too because a composer that does not clear on send still has text, so no text
    // change would report the stop.
    if (m_hooks.onStoppedTyping)
        m_hooks.onStoppedTyping();
    emit focusRequested();
    // The hook is copied: the strip may go while the send runs; the owner decides what it may
    // still touch.
    auto onSend = m_hooks.onSend;
    const bool accepted = co_await onSend(text, spans, suppressed);
    // Without clearing, the field still holds its text, and restoring would duplicate it.
    if (accepted || !clears)
        co_return;
    restoreRefusedSend(controller, mentions, preview, snapshot);
}

void MessageComposerModel::paste()
{
    spawn(pasteNow(), "composer paste");
}

QCoro::Task<> MessageComposerModel::pasteNow()
{
    if (m_disposed || !m_controller)
        co_return;
    // Guards against the model being destroyed during the await; self is tested before any member
    // is read.
    QPointer self(this);
    // The text goes where the selection was when the shortcut was pressed.
    const int start = m_controller->selectionStart();
    const int end = m_controller->selectionEnd();
    if (m_hooks.onPasteFiles) {
        bool taken = false;
        try {
            // A copy in the frame keeps the callable alive across the await even if m_hooks is
            // destroyed.
            auto pasteFiles = m_hooks.onPasteFiles;
            taken = co_await pasteFiles();
        } catch (const std::exception &) {
            taken = false; // a failed clipboard read falls back to the text
        }
        if (!self || m_disposed)
            co_return;
        if (taken)
            co_return;
    }
    emit pasteText(start, end);
}

void restoreRefusedSend(TextEditingModel *controller, MentionDraft *mentions,
                        LinkPreviewDraft *linkPreview, const ComposerSnapshot &snapshot)
{
    if (!controller)
        return;
    // Tests for truly empty, not blank: a single space typed meanwhile counts as typed text and
    // takes the merge path.
    if (controller->text().isEmpty()) {
        controller->setValue(snapshot.text, snapshot.selectionStart, snapshot.selectionEnd,
                             snapshot.composingStart, snapshot.composingEnd);
        if (mentions && !mentions->isDisposed())
            mentions->restoreMentions(snapshot.mentions);
    } else {
        // Typed meanwhile: the refused text first, then what was typed, whose mentions move
        // after it (taken before the change, which the draft could not tell apart).
        const int offset = static_cast<int>(snapshot.text.size()) + 1;
        QList<DraftMention> all = snapshot.mentions;
        if (mentions && !mentions->isDisposed()) {
            for (DraftMention typed : mentions->mentions()) {
                typed.start += offset;
                typed.end += offset;
                all.append(std::move(typed));
            }
        }
        const QString merged = snapshot.text + QLatin1Char('\n') + controller->text();
        // The caret stays at the same place within the newly typed text, shifted by the same
        // offset as its mentions.
        controller->setValue(merged, controller->selectionStart() + offset,
                             controller->selectionEnd() + offset);
        // Set after the text, because the positions in the list refer to the merged string.
        if (mentions && !mentions->isDisposed())
            mentions->restoreMentions(all);
    }
    // The set stays empty when the send had no preview draft to take it from.
    if (linkPreview && !linkPreview->isDisposed() && !snapshot.dismissed.isEmpty())
        linkPreview->restoreDismissed(snapshot.dismissed);
}

} // namespace quillora

#include "moc_message_composer_model.cpp"
