// The sends of the conversation: text, files of the upload tray, GIFs and snippets.

#include "features/conversation/presentation/composer/conversation_composer.h"

#include "core/async/spawn.h"
#include "core/util/text_editing_model.h"
#include "core/util/trim_unicode.h"
#include "features/attachments/data/attachment_upload_store.h"
#include "features/attachments/data/gif_store.h"
#include "features/attachments/data/platform_dropped_attachments.h"
#include "features/attachments/presentation/attachment_menu.h"
#include "features/attachments/presentation/gif_scope.h"
#include "features/conversation/presentation/composer/link_preview_draft.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/conversation/presentation/composer/message_composer_model.h"
#include "features/conversation/presentation/composer/snippet_composer_model.h"
#include "features/messages/data/timeline_store.h"
#include "features/messages/domain/code_snippet.h"
#include "features/typing/data/typing_store.h"
#include "ui/kit/overlays.h"

namespace quillora {

// Answers true once the message is in hand: files took the tray's path, the timeline accepted the
// text, or it kept a failed copy. False means the view is disposed, there is no timeline, the
// trimmed text is empty, or a refused send left no copy to be found. The text is trimmed here but
// the spans are not moved, so callers must pass spans counted on the trimmed text, as
// MentionDraft::spansForSend gives them.
QCoro::Task<bool> ConversationComposer::send(QString text, QList<MentionSpan> spans,
                                             bool suppressed)
{
    // The view and the timeline can each go away during the send, so both are guarded and tested
    // separately after the wait.
    QPointer self(this);
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    if (m_disposed || !timeline)
        co_return false;
    if (m_inputs.typing && m_inputs.chat)
        m_inputs.typing->stoppedTypingIn(m_inputs.chat->id);
    text = trimUnicode(text);
    std::optional<QString> replyTo;
    if (timeline->replyingTo())
        replyTo = timeline->replyingTo()->id;
    // Files go before plain text: when the tray can send, the text becomes a caption and may be
    // empty. True comes back without waiting for the files; their outcome arrives later through
    // the hooks.
    if (AttachmentUploadStore *tray = uploads(); tray && tray->canRequestSend()) {
        sendFiles(*tray, text, spans, suppressed, replyTo);
        co_return true;
    }
    if (text.isEmpty())
        co_return false;
    // The id is made before the send so that onSending, the timeline and the later onSent or
    // onSendFailed all name the same message.
    const QString clientId = timeline->newClientId();
    if (m_inputs.onSending)
        m_inputs.onSending(clientId, text, replyTo);
    const bool accepted = co_await confirm(clientId, m_inputs.onSent, m_inputs.onSendFailed,
                                           timeline->send(text, clientId, spans, suppressed));
    if (accepted)
        co_return true;
    // A failed copy kept in the timeline offers its own retry.
    if (timeline && timeline->holds(clientId))
        co_return true;
    // self is tested first, because mounted() must not run on a destroyed view.
    if (self && self->mounted())
        self->toast(refusedText());
    co_return false;
}

// Hooks are read after the waits from the inputs as they are then: the pane outlives the view.
QCoro::Task<bool> ConversationComposer::confirm(QString clientId, SendHook onSent,
                                                SendHook onSendFailed, QCoro::Task<bool> first,
                                                std::vector<QCoro::Task<bool>> alongside)
{
    // The first task alone decides the answer and which hook runs; an exception from it counts as
    // a refusal.
    bool value = false;
    try {
        value = co_await std::move(first);
    } catch (const std::exception &) {
        value = false;
    }
    // The other sends are awaited before a hook runs, but their results are dropped: with three
    // files where the first succeeds and the third fails, onSent still runs.
    for (QCoro::Task<bool> &other : alongside) {
        try {
            co_await std::move(other);
        } catch (const std::exception &) {
        }
    }
    if (value) {
        if (onSent)
            onSent(clientId);
    } else if (onSendFailed) {
        onSendFailed(clientId);
    }
    co_return value;
}

// Puts placeholders in the timeline at once, then leaves taking the uploads and the real sends to
// persistFileSends. Caption, mentions and the suppressed flag ride on the first file only, or they
// would repeat under each file of the batch.
void ConversationComposer::sendFiles(AttachmentUploadStore &tray, const QString &caption,
                                     const QList<MentionSpan> &spans, bool suppressed,
                                     const std::optional<QString> &replyTo)
{
    TimelineStore *timeline = m_inputs.timeline;
    QList<PendingUpload> batch;
    // Failed uploads stay out. The batch is a copy because persistFileSends still needs its
    // members and their order after the tray has handed its uploads over.
    for (const PendingUpload &upload : tray.uploads()) {
        if (upload.phase != UploadPhase::failed)
            batch.append(upload);
    }
    if (batch.isEmpty() || !timeline)
        return;
    // The first file's upload id stands for the whole batch in the hooks, even if that file itself
    // fails later.
    const QString firstClientId = batch.first().clientId;
    if (m_inputs.onSending)
        m_inputs.onSending(firstClientId, caption, replyTo);
    // One file gets no album id. With two or more, the same id goes to the placeholders here and
    // to the requests later, so both agree on the group.
    std::optional<QString> albumId;
    if (batch.size() >= 2)
        albumId = timeline->newClientId();
    // Maps each upload's id to the id its placeholder got, which later serves to mark it failed or
    // to send under it.
    QHash<QString, QString> placeholders;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const PendingUpload &upload = batch.at(i);
        const bool first = i == 0;
        placeholders.insert(upload.clientId,
                            timeline->beginAttachmentSend(
                                upload.optimisticAttachment(),
                                first && !caption.isEmpty() ? caption : QString(),
                                first ? spans : QList<MentionSpan>{}, albumId,
                                first && suppressed, upload.clientId));
    }
    spawn(persistFileSends(&tray, batch, placeholders, firstClientId, caption, spans, suppressed,
                           albumId),
          "conversation file send");
}

// Takes its arguments by value because it is spawned and runs on after sendFiles returns. It takes
// the uploads from the tray, fails the placeholders of those that did not come back, sends the
// rest in batch order and reports through confirm.
QCoro::Task<> ConversationComposer::persistFileSends(
    QPointer<AttachmentUploadStore> tray, QList<PendingUpload> batch,
    QHash<QString, QString> placeholders, QString firstClientId, QString caption,
    QList<MentionSpan> spans, bool suppressed, std::optional<QString> albumId)
{
    QPointer self(this);
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    // The hooks are copied before the first wait, since m_inputs cannot be read once the view is
    // gone.
    auto onSent = m_inputs.onSent;
    auto onSendFailed = m_inputs.onSendFailed;
    QList<PendingUpload> taken;
    if (tray) {
        try {
            // An exception here leaves nothing taken, so further down each placeholder is marked
            // failed and onSendFailed runs.
            taken = co_await tray->takeForSend();
        } catch (const std::exception &) {
            taken.clear();
        }
    }
    // An upload counts as returned only with an attachment of one kind or the other. The send loop
    // relies on this when it dereferences messageAttachment() for an upload without attachment.
    QHash<QString, PendingUpload> returned;
    for (const PendingUpload &upload : taken) {
        if (upload.attachment || upload.messageAttachment())
            returned.insert(upload.clientId, upload);
    }
    if (!timeline)
        co_return;
    // If A, B and C were batched and only A and C came back, B's placeholder is marked failed here
    // while the other two go on.
    for (const PendingUpload &upload : batch) {
        if (!returned.contains(upload.clientId))
            timeline->markSendFailed(placeholders.value(upload.clientId));
    }
    if (returned.isEmpty()) {
        if (onSendFailed)
            onSendFailed(firstClientId);
        co_return;
    }
    // The first file's send is kept apart because confirm takes its answer from it. QCoro tasks
    // start when they are created, so the sends overlap instead of queueing.
    std::optional<QCoro::Task<bool>> firstSend;
    std::vector<QCoro::Task<bool>> others;
    // Walks the batch and not the hash, which has no order of its own, so the files go out as they
    // were listed.
    for (const PendingUpload &upload : batch) {
        const auto found = returned.constFind(upload.clientId);
        if (found == returned.cend())
            continue;
        const bool first = upload.clientId == firstClientId;
        AttachmentSendRequest request;
        request.attachment = found->attachment ? *found->attachment : *found->messageAttachment();
        request.caption = first && !caption.isEmpty() ? caption : QString();
        request.mentions = first ? spans : QList<MentionSpan>{};
        request.dependency = found->operationId;
        request.groupId = albumId;
        // The request goes under the placeholder's id, which ties it to the entry already shown;
        // the upload's own id travels along as legacyClientId.
        request.clientId = placeholders.value(upload.clientId);
        request.linkPreviewSuppressed = first && suppressed;
        request.legacyClientId = upload.clientId;
        if (first)
            firstSend.emplace(timeline->sendAttachment(std::move(request)));
        else
            others.push_back(timeline->sendAttachment(std::move(request)));
    }
    // When the first file did not come back, the batch is reported failed once under its id. The
    // remaining files are still sent, but without hooks, so no second outcome follows for the same
    // id.
    if (!firstSend) {
        if (onSendFailed)
            onSendFailed(firstClientId);
        for (QCoro::Task<bool> &other : others)
            spawn(std::move(other), "conversation file send");
        co_return;
    }
    // Also when the view went meanwhile: the draft hooks belong to the pane.
    co_await confirm(firstClientId, onSent, onSendFailed, std::move(*firstSend), std::move(others));
}

// Sends freshly picked files at once with the draft's text as caption. Failed uploads are removed
// first, and if nothing sendable is left the draft stays untouched.
QCoro::Task<> ConversationComposer::sendJustPicked()
{
    AttachmentUploadStore *tray = uploads();
    if (m_disposed || !tray)
        co_return;
    const QList<PendingUpload> listed = tray->uploads();
    bool toasted = false;
    // Several failures give one toast, from the first upload that carries an error. The ids are
    // gathered here and cancelled after the loop.
    QStringList failed;
    for (const PendingUpload &upload : listed) {
        if (upload.phase != UploadPhase::failed)
            continue;
        if (!toasted && upload.error) {
            toast(*upload.error);
            toasted = true;
        }
        failed.append(upload.clientId);
    }
    for (const QString &id : failed)
        tray->cancel(id);
    if (!tray->canRequestSend())
        co_return;
    // Text, spans and the suppressed flag must be read before anything is cleared: the spans are
    // checked against the draft's text, and the flag depends on the link found in it.
    TextEditingModel *draft = m_inputs.draft;
    MentionDraft *draftMentions = mentions();
    const QString text = draft ? trimUnicode(draft->text()) : QString();
    const QList<MentionSpan> spans = draftMentions ? draftMentions->spansForSend()
                                                   : QList<MentionSpan>{};
    const bool suppressed = m_linkPreview && m_linkPreview->suppressed();
    // Must come after suppressed(), because taking the dismissed links empties the set it looks
    // in.
    if (m_linkPreview)
        m_linkPreview->takeDismissed();
    if (draft)
        draft->clear();
    if (draftMentions)
        draftMentions->clearMentions();
    spawn(send(text, spans, suppressed), "conversation send picked");
}

void ConversationComposer::attach(double x, double y)
{
    spawn(attachNow(QPointF(x, y)), "conversation attach");
}

QCoro::Task<> ConversationComposer::attachNow(QPointF anchor)
{
    QPointer self(this);
    if (!m_inputs.overlays || !uploads())
        co_return;
    const std::optional<AttachmentChoice> choice = co_await showAttachmentMenu(
        *m_inputs.overlays, anchor, desktopFilePickerOnThisPlatform(), /*touch=*/false);
    if (!choice || !self || !mounted())
        co_return;
    switch (*choice) {
    case AttachmentChoice::media:
    case AttachmentChoice::document: {
        // The tray is guarded on its own, as it may go while the files are being picked. What it
        // takes is sent straight away, but only from a view that is still mounted.
        QPointer<AttachmentUploadStore> tray = uploads();
        if (!tray)
            co_return;
        co_await tray->attach(*choice == AttachmentChoice::media ? AttachmentKind::media
                                                                 : AttachmentKind::document);
        if (self && mounted() && tray)
            co_await sendJustPicked();
        break;
    }
    case AttachmentChoice::snippet:
        co_await composeSnippetNow();
        break;
    case AttachmentChoice::camera:
        break; // the desktop menu offers no camera
    }
}

// True means the clipboard's files were taken, even if the view went before they could be sent
// from here.
QCoro::Task<bool> ConversationComposer::pasteFiles()
{
    QPointer self(this);
    QPointer<AttachmentUploadStore> tray = uploads();
    if (!tray)
        co_return false;
    const bool taken = co_await tray->attachFromClipboard();
    if (!taken)
        co_return false;
    if (self && mounted())
        co_await sendJustPicked();
    co_return true;
}

void ConversationComposer::dropFiles(const QList<QUrl> &urls)
{
    spawn(dropFilesNow(urls), "conversation drop");
}

// The list is taken by value because the spawned coroutine can outlive the reference given to
// dropFiles.
QCoro::Task<> ConversationComposer::dropFilesNow(QList<QUrl> urls)
{
    QPointer self(this);
    QPointer<AttachmentUploadStore> tray = uploads();
    if (!tray)
        co_return;
    QList<QUrl> local;
    // Only local files are attached: a drop of one file and one web link attaches the file alone,
    // and a drop of links alone does nothing.
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            local.append(url);
    }
    if (local.isEmpty())
        co_return;
    const bool taken = co_await tray->attachDropped(droppedItemsFromUrls(local));
    if (taken && self && mounted())
        co_await sendJustPicked();
}

void ConversationComposer::pickGif(std::function<std::optional<QRectF>()> anchor)
{
    spawn(pickGifNow(std::move(anchor)), "conversation gif");
}

void ConversationComposer::pickGifAt(double x, double y, double width, double height)
{
    const QRectF rect(x, y, width, height);
    // Wraps a fixed rectangle as an anchor function, so both entry points share one path.
    pickGif([rect]() -> std::optional<QRectF> { return rect; });
}

QCoro::Task<> ConversationComposer::pickGifNow(std::function<std::optional<QRectF>()> anchor)
{
    QPointer self(this);
    GifScope *scope = m_inputs.gifs;
    Overlays *overlays = m_inputs.overlays;
    if (!scope || !scope->store() || !overlays)
        co_return;
    QPointer<GifStore> store = scope->store();
    const std::optional<GifItem> gif = co_await showGifPicker(*overlays, std::move(anchor), *store);
    if (!gif || !self || !mounted())
        co_return;
    // Read after the picker closes, so the GIF goes to the timeline the inputs hold at that
    // moment.
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    if (!timeline)
        co_return;
    bool sent = false;
    try {
        sent = co_await timeline->sendGif(gif->assetId, gif->spokenName(), gif->provider);
    } catch (const std::exception &) {
        sent = false;
    }
    // A GIF is remembered only after it was sent; the store is guarded because it may go during
    // the send.
    if (sent) {
        if (store)
            co_await store->remember(*gif);
    } else if (overlays) {
        overlays->showToast(QStringLiteral("Не удалось отправить GIF"), AppToastTone::Failure);
    }
}

void ConversationComposer::composeSnippet()
{
    spawn(composeSnippetNow(), "conversation snippet");
}

// A dialog set here takes the place of the overlay composer and works without overlays; an empty
// function brings the overlay composer back.
void ConversationComposer::setSnippetDialog(
    std::function<QCoro::Task<std::optional<CodeSnippet>>()> dialog)
{
    m_snippetDialog = std::move(dialog);
}

QCoro::Task<> ConversationComposer::composeSnippetNow()
{
    QPointer self(this);
    Overlays *shown = m_inputs.overlays;
    if (!m_snippetDialog && !shown)
        co_return;
    // The local copy keeps the callable alive through the wait, even if setSnippetDialog replaces
    // the member or the view goes.
    auto dialog = m_snippetDialog;
    std::optional<CodeSnippet> snippet;
    if (dialog)
        snippet = co_await dialog();
    else
        snippet = co_await showSnippetComposer(*shown);
    if (!snippet || !self || !mounted())
        co_return;
    // Timeline and overlays are read anew, since the inputs may have changed while the dialog was
    // open.
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    Overlays *overlays = m_inputs.overlays;
    if (!timeline)
        co_return;
    bool sent = false;
    try {
        sent = co_await timeline->sendSnippet(*snippet);
    } catch (const std::exception &) {
        sent = false;
    }
    if (!sent && overlays)
        overlays->showToast(QStringLiteral("Не удалось отправить сниппет"), AppToastTone::Failure);
}

} // namespace quillora
