/*
 * Copies the pane's state into the screen's inputs and wraps its actions as callbacks, so the
 * screen model needs no knowledge of the pane. Values flow from pane to model at binding and on
 * each later change; actions flow back through weak pointers.
 */
#include "features/home/presentation/direct_chat_info_binding.h"

#include "features/home/presentation/direct_chat_info_model.h"
#include "features/home/presentation/direct_info_pane_view_model.h"

#include <QPointer>

namespace quillora {

namespace {

// The weak pointer is a by-value parameter and so lives in the coroutine itself. A pane that is
// gone gives no text, which the screen takes as no failure.
QCoro::Task<std::optional<QString>> archiveThrough(QPointer<DirectInfoPaneViewModel> pane)
{
    if (!pane)
        co_return std::nullopt;
    const std::optional<QString> failure = co_await pane->archive();
    co_return failure;
}

QCoro::Task<std::optional<QString>> deleteThrough(QPointer<DirectInfoPaneViewModel> pane)
{
    if (!pane)
        co_return std::nullopt;
    const std::optional<QString> failure = co_await pane->deleteChat();
    co_return failure;
}

} // namespace

DirectChatInfoInputs directChatInfoInputs(DirectInfoPaneViewModel &pane)
{
    // The model may keep these callbacks longer than the pane lives, so they hold a weak pointer
    // and do nothing once it is empty.
    QPointer<DirectInfoPaneViewModel> target(&pane);
    DirectChatInfoInputs inputs;
    inputs.chat = pane.row();
    inputs.user = pane.contact();
    inputs.attachments = pane.attachments();
    inputs.muted = pane.muted();
    inputs.profileLoading = pane.loading();
    inputs.profileGone = pane.contactGone();
    inputs.profileError = pane.error();
    inputs.onRetryProfile = [target] { if (target) target->retry(); };
    inputs.onClose = [target] { if (target) target->close(); };
    inputs.onToggleMute = [target] { if (target) target->toggleMuteNow(); };
    inputs.onSearch = [target] { if (target) target->searchThisChat(); };
    inputs.onOpenMessage = [target](const QString &messageId) {
        if (target)
            target->openMessage(messageId);
    };
    inputs.onArchive = [target] { return archiveThrough(target); };
    inputs.onDelete = [target] { return deleteThrough(target); };
    return inputs;
}

void bindDirectChatInfo(DirectChatInfoModel &model, DirectInfoPaneViewModel &pane)
{
    model.setInputs(directChatInfoInputs(pane));
    QPointer<DirectChatInfoModel> screen(&model);
    // The raw reference to `pane` holds because the connection ends with its sender, and `model`
    // as context ends it with the receiver. Binding the same pair twice would hand over the inputs
    // twice per change.
    QObject::connect(&pane, &DirectInfoPaneViewModel::changed, &model, [screen, &pane] {
        if (screen && !pane.isDisposed())
            screen->setInputs(directChatInfoInputs(pane));
    });
}

} // namespace quillora
