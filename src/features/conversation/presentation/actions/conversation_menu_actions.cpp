// What acts on one message of the conversation: its menu (the rows and the reaction strip, by
// the actionable rule), an album item's menu, copying a message, the failed mark's sheet and
// the receipt sheet.

#include "features/conversation/presentation/conversation_view_model.h"

#include "core/async/spawn.h"
#include "core/time/clock.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/conversation/presentation/actions/failure_sheet.h"
#include "features/conversation/presentation/actions/receipt_sheet_model.h"
#include "features/conversation/presentation/bubble/message_bubble_style.h"
#include "features/conversation/presentation/composer/conversation_composer.h"
#include "features/messages/data/timeline_store.h"
#include "features/users/data/user_directory_store.h"
#include "ui/kit/overlays.h"

namespace quillora {

namespace {

// The text a copy puts on the clipboard: plain text's display text, a snippet's source, or an
// attachment's caption; none otherwise.
std::optional<QString> copyableText(const Message &message)
{
    const MessageContent &content = message.content;
    if (content.isPlainText()) {
        const QString text = content.display();
        // Empty display text gives no value, so copyActionFor() finds nothing to copy.
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    if (const std::optional<CodeSnippet> snippet = content.snippet())
        return snippet->source;
    if (const std::optional<MessageCaption> caption = content.caption())
        return caption->text;
    return std::nullopt;
}

// A file whose upload and scan are both done; anything else is not offered to the clipboard.
std::optional<Attachment> copyableAttachment(const Message &message)
{
    if (!message.content.isAttachment())
        return std::nullopt;
    std::optional<Attachment> attachment = message.content.attachment();
    // Both states must be ready. A file that is uploaded but still being scanned gives none.
    if (!attachment || attachment->status != UploadStatus::ready
        || attachment->scanStatus != ScanStatus::ready)
        return std::nullopt;
    return attachment;
}

} // namespace

TextClipboard &ConversationViewModel::textClipboard()
{
    // A clipboard passed in through the inputs comes first. Otherwise a system one is made on
    // first use and kept by the view model for later calls.
    if (m_inputs.clipboard)
        return *m_inputs.clipboard;
    if (!m_ownClipboard)
        m_ownClipboard = std::make_unique<SystemTextClipboard>();
    return *m_ownClipboard;
}

// Picks the copy by content: the file itself when there is an attachments scope and the file is
// ready, otherwise the text. An attachment that is not ready therefore falls back to its caption,
// and without a caption there is no action. The closures carry their own copy of the content and a
// guarded pointer, so running one after the view model is gone does nothing.
std::function<void()> ConversationViewModel::copyActionFor(const Message &message)
{
    QPointer<ConversationViewModel> self(this);
    if (m_inputs.attachments && copyableAttachment(message)) {
        return [self, message] {
            if (self)
                spawn(self->copyAttachmentNow(message), "conversation copy attachment");
        };
    }
    if (const std::optional<QString> text = copyableText(message)) {
        return [self, text = *text] {
            if (self)
                spawn(self->copyTextNow(text), "conversation copy text");
        };
    }
    return nullptr;
}

QCoro::Task<> ConversationViewModel::copyTextNow(QString text)
{
    // Nothing is shown after a copy of text.
    co_await textClipboard().setText(text);
}

QCoro::Task<> ConversationViewModel::copyAttachmentNow(Message message)
{
    // Tested before m_disposed after the wait, since that field is read through this and the
    // object may be gone by then.
    QPointer<ConversationViewModel> self(this);
    QPointer<AttachmentsScope> scope = m_inputs.attachments;
    Overlays *overlays = m_inputs.overlays;
    // The message is the copy taken when the action was made, so this reads the file's state as of
    // that moment.
    const std::optional<Attachment> attachment = copyableAttachment(message);
    // A missing scope, file or token ends the copy silently, without a toast.
    if (!scope || !attachment || !scope->token())
        co_return;
    try {
        co_await scope->fetchAndCopy(attachment->downloadUrl, attachment->fileName,
                                     attachment->mimeType);
    } catch (const AttachmentDownloadException &error) {
        if (self && !m_disposed && overlays)
            overlays->showToast(error.message(), AppToastTone::Failure);
    } catch (const AttachmentClipboardException &error) {
        if (self && !m_disposed && overlays)
            overlays->showToast(error.message(), AppToastTone::Failure);
    }
}

// Decides now what the menu offers; a callback left empty is an action not offered. Apart from
// copy, which carries its content, the callbacks hold just the message id and do nothing once the
// view model is gone or disposed. A message that is missing or not actionable gets the empty set.
MessageMenuCallbacks ConversationViewModel::menuCallbacksFor(const QString &messageId)
{
    MessageMenuCallbacks c;
    TimelineStore *store = m_inputs.timeline;
    const Message *found = messageById(messageId);
    if (!store || !found || !isActionableMessage(*found, store->isDeleting(*found)))
        return c;
    // A copy, so nothing below depends on the timeline's own entry staying in place.
    const Message m = *found;
    const bool mine = store->isMine(m);
    QPointer<ConversationViewModel> self(this);
    const auto run = [self, messageId](void (ConversationViewModel::*act)(const QString &)) {
        return [self, messageId, act] {
            if (self && !self->m_disposed)
                (self.data()->*act)(messageId);
        };
    };
    // The same wrapper for the composer's methods. The composer is reached through the view model,
    // so the one guard covers both.
    const auto composerRun = [self, messageId](void (ConversationComposer::*act)(const QString &)) {
        return [self, messageId, act] {
            if (self && !self->m_disposed)
                (self->m_composer->*act)(messageId);
        };
    };
    c.onReply = composerRun(&ConversationComposer::reply);
    if (m_inputs.onForward)
        c.onForward = run(&ConversationViewModel::forward);
    const TimelineRowsContext &context = m_rows->context();
    // A message without a sequence, or a deleted one, gets no thread action even where threads are
    // offered. The threaded flag tells whether a thread already exists.
    if (context.offersThread && m.sequence && !m.isDeleted()) {
        c.onThread = composerRun(&ConversationComposer::thread);
        c.threaded = m.thread.has_value();
    }
    c.onCopy = copyActionFor(m);
    if (m_inputs.canPin) {
        c.onPin = composerRun(&ConversationComposer::pin);
        c.pinned = store->isPinned(m.id);
    }
    // While messages are already being selected, starting a selection is not offered.
    if (!selecting() && MessageSelection::selectable(m))
        c.onSelect = run(&ConversationViewModel::startSelection);
    // An edit of this message may be known to the store or to the composer, and either one
    // withholds a second edit. Having another message open in the composer does not.
    const std::optional<QString> editing = m_composer->editingId();
    const bool beingEdited = store->isEditing(m) || (editing && *editing == m.id);
    // The right to edit is asked for the present time, so the answer holds for the moment the menu
    // is built.
    if (m_inputs.selfId && m_inputs.clock && !beingEdited
        && m.canBeEditedBy(*m_inputs.selfId, m_inputs.clock->now()))
        c.onEdit = composerRun(&ConversationComposer::startEdit);
    if (showsSenders() && mine)
        c.onShowReceipts = run(&ConversationViewModel::showReceipts);
    // One's own messages can be deleted without canModerate, those of others only with it, and
    // system messages not at all. canDeleteSelection() applies the same rule to picked messages,
    // so the two must change together.
    if (!m.isSystem() && (mine || m_inputs.canModerate))
        c.onDelete = composerRun(&ConversationComposer::deleteMessage);
    return c;
}

MessageMenuCallbacks ConversationViewModel::albumItemCallbacksFor(const QString &itemId)
{
    // Starts from the rules for a whole message and takes away what an item may not have. An item
    // that is not actionable comes back with no callbacks, and nothing below adds any.
    MessageMenuCallbacks c = menuCallbacksFor(itemId);
    // An item's own file, never its caption; no thread, edit or receipts.
    c.onThread = nullptr;
    c.threaded = false;
    c.onEdit = nullptr;
    c.onShowReceipts = nullptr;
    if (c.onCopy) {
        const Message *item = messageById(itemId);
        // The copy made above may be that of the caption, when the file is not ready. For an item
        // with a caption that is still being scanned, the message's own menu copies the caption,
        // while here the action is dropped.
        c.onCopy = item && m_inputs.attachments && copyableAttachment(*item) ? copyActionFor(*item)
                                                                             : nullptr;
    }
    return c;
}

MessageMenuOptions ConversationViewModel::menuOptionsFor(const QString &messageId)
{
    MessageMenuOptions options;
    TimelineStore *store = m_inputs.timeline;
    const Message *m = messageById(messageId);
    if (!store || !m)
        return options;
    options.alignEnd = store->isMine(*m);
    // Only messages of others are inset. openAlbumItemMenuNow() sets the inset back to 0 for both
    // sides.
    options.subjectInset = options.alignEnd ? 0 : 40;
    // The reaction strip asks for more than the rows do: the message must be actionable and the
    // store must also accept a reaction to it. Otherwise the choices, the chosen reaction and
    // onReact keep their defaults.
    if (isActionableMessage(*m, store->isDeleting(*m)) && store->canReactTo(*m)) {
        options.reactionChoices = store->reactionChoices();
        if (m->reactions)
            options.chosenReaction = m->reactions->currentUserReaction;
        QPointer<ConversationViewModel> self(this);
        options.onReact = [self, messageId](const QString &emoji) {
            if (self && !self->m_disposed)
                self->react(messageId, emoji);
        };
    }
    return options;
}

bool ConversationViewModel::hasMenu(const QString &messageId)
{
    const Message *m = messageById(messageId);
    if (!m || !m_inputs.timeline)
        return false;
    // Asks the same builders that openMessageMenuNow() uses, so what is reported here and what
    // opens follow one set of rules. A menu with no rows may still count through its reaction
    // strip.
    const bool actionable = isActionableMessage(*m, m_inputs.timeline->isDeleting(*m));
    return messageMenuAvailable(actionable, menuCallbacksFor(messageId), false,
                                messageMenuShowsStrip(menuOptionsFor(messageId)));
}

void ConversationViewModel::openMessageMenu(const QString &messageId, double x, double y)
{
    spawn(openMessageMenuNow(messageId, QPointF(x, y)), "conversation message menu");
}

QCoro::Task<> ConversationViewModel::openMessageMenuNow(QString messageId,
                                                       std::optional<QPointF> position)
{
    // When there is nothing to show, the coroutine ends here and messageMenuClosed is not emitted
    // either.
    if (m_disposed || !m_inputs.overlays || !hasMenu(messageId))
        co_return;
    MessageMenuOptions options = menuOptionsFor(messageId);
    options.desktopPosition = position;
    QPointer<ConversationViewModel> self(this);
    co_await showMessageMenu(*m_inputs.overlays, messageMenuActions(menuCallbacksFor(messageId)),
                             std::move(options));
    // Reached once the menu has been waited for, and emitted only if the view model survived that
    // wait.
    if (self && !m_disposed)
        emit messageMenuClosed(messageId);
}

void ConversationViewModel::openAlbumItemMenu(const QString &itemId, double x, double y,
                                              bool touch, double ax, double ay, double aw,
                                              double ah)
{
    // A touch drops the point and passes just the item's rectangle; a pointer passes both.
    spawn(openAlbumItemMenuNow(itemId, touch ? std::nullopt : std::optional(QPointF(x, y)),
                               QRectF(ax, ay, aw, ah)),
          "conversation album item menu");
}

QCoro::Task<> ConversationViewModel::openAlbumItemMenuNow(QString itemId,
                                                         std::optional<QPointF> position,
                                                         QRectF anchor)
{
    if (m_disposed || !m_inputs.overlays)
        co_return;
    MessageMenuOptions options = menuOptionsFor(itemId);
    options.desktopPosition = position;
    options.subjectInset = 0;
    // A rectangle without a positive width and height is not valid, so one of 0 by 0 sets no
    // anchor.
    if (anchor.isValid())
        options.anchorOf = [anchor]() -> std::optional<QRectF> { return anchor; };
    co_await showMessageMenu(*m_inputs.overlays,
                             messageMenuActions(albumItemCallbacksFor(itemId)),
                             std::move(options));
}

void ConversationViewModel::showFailure(const QString &messageId)
{
    spawn(showFailureNow(messageId), "conversation failure sheet");
}

// Collects the failed messages behind one mark, asks once what to do, and applies the answer to
// each of them that is still failed.
QCoro::Task<> ConversationViewModel::showFailureNow(QString messageId)
{
    QPointer<ConversationViewModel> self(this);
    QPointer<TimelineStore> store = m_inputs.timeline;
    Overlays *overlays = m_inputs.overlays;
    if (m_disposed || !store || !overlays)
        co_return;
    // The failed message itself, or an album's failed items (its mark stands for the batch).
    QStringList failed;
    QStringList candidates{messageId};
    // With no row, or a row without album ids, the message itself stays the only candidate.
    const int row = m_rows->rowShowing(messageId);
    if (row >= 0) {
        const QStringList album =
            m_rows->data(m_rows->index(row), TimelineRowsModel::AlbumIdsRole).toStringList();
        if (!album.isEmpty())
            candidates = album;
    }
    // Of an album of three with one failed item, only that item goes on, so the answer does not
    // touch the two others.
    for (const QString &id : candidates)
        if (const Message *m = store->messageById(id); m && m->delivery == MessageDelivery::Failed)
            failed << id;
    if (failed.isEmpty())
        co_return;
    // No wait lies between collecting the ids and the lookups here and below, so each message is
    // still found.
    const Message first = *store->messageById(failed.first());
    bool retry = true;
    // One item that cannot be retried takes the retry away from all: with three failed and one of
    // them refused, the sheet offers only to discard.
    for (const QString &id : failed)
        retry = retry && store->canRetry(*store->messageById(id));
    // The wording follows the first failed item alone, both for its kind and for its reason.
    // Discarding is offered in each case.
    const FailureSheet sheet = FailureSheet::of(retry, true, first.content.isAttachment(),
                                                store->failureReason(first));
    ModalRequest request;
    request.source = FailureSheet::source();
    request.properties = sheet.toVariantMap();
    request.placement = PaneModalPlacement::Bottom;
    request.inPane = inPane();
    const std::optional<QVariant> chosen = co_await overlays->open(std::move(request));
    // Closing the sheet without a choice leaves the messages as they are. The view model and the
    // store are both checked, as either may have gone during the wait.
    if (!chosen || !self || m_disposed || !store)
        co_return;
    // The sheet has closed; each item is read again, as it may have changed meanwhile.
    for (const QString &id : failed) {
        const Message *now = store->messageById(id);
        if (!now || now->delivery != MessageDelivery::Failed)
            continue;
        // The retry flag is the one worked out before the sheet opened, so a retry that was not
        // offered is ignored.
        if (chosen->toString() == QStringLiteral("retry") && sheet.retry)
            m_composer->retry(id);
        else if (chosen->toString() == QStringLiteral("discard"))
            store->discard(*now);
    }
}

void ConversationViewModel::showReceipts(const QString &messageId)
{
    spawn(showReceiptsNow(messageId), "conversation receipts");
}

QCoro::Task<> ConversationViewModel::showReceiptsNow(QString messageId)
{
    TimelineStore *store = m_inputs.timeline;
    Overlays *overlays = m_inputs.overlays;
    if (m_disposed || !store || !overlays || !m_inputs.clock || !messageById(messageId))
        co_return;
    QPointer<UserDirectoryStore> directory = m_inputs.directory;
    // The model is started before the sheet opens and disposed of after it closes, both by this
    // coroutine. Its user lookup holds the directory by a guarded pointer, so a directory that has
    // gone gives no user.
    auto *model = new ReceiptSheetModel(
        messageId, *store, *m_inputs.clock,
        [directory](const QString &userId) -> std::optional<WorkspaceUser> {
            if (!directory)
                return std::nullopt;
            return directory->user(userId);
        });
    model->start();
    QPointer<ReceiptSheetModel> sheet(model);
    ModalRequest request;
    request.source = ReceiptSheetModel::source();
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model)}};
    request.placement = PaneModalPlacement::Bottom;
    request.inPane = inPane();
    // Nothing after this wait touches the view model, so the clean-up runs even if the
    // conversation was closed meanwhile.
    co_await overlays->open(std::move(request));
    // The guard is empty if the model was already deleted during the wait, which avoids deleting
    // it twice.
    if (sheet) {
        sheet->dispose();
        sheet->deleteLater();
    }
}

} // namespace quillora
