// `gifs:<title>`: the chat with this title, opened, with the GIF picker over it, as its composer's
// GIF button opens it. A GIF picked there is sent to that chat as a GIF message (its asset id,
// spoken name and provider) and, once the send is handed over, becomes the first recent GIF; a
// failed send says "Не удалось отправить GIF".

#include "app/open/open_target.h"

#include "core/async/spawn.h"
#include "core/time/clock.h"
#include "features/attachments/data/gif_store.h"
#include "features/attachments/presentation/gif_scope.h"
#include "features/chats/data/chat_list_store.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/home/presentation/home_view_model.h"
#include "features/messages/data/timeline_store.h"
#include "ui/kit/overlays.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <memory>

namespace quillora {

namespace {

// Where the composer's GIF button sits: at the window's bottom right, above the composer's
// margin. The picker follows the window as it does the real button.
constexpr double kButtonSize = 36;
constexpr double kButtonMargin = 16;

std::optional<QRectF> composerButton()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    if (windows.isEmpty())
        return std::nullopt;
    const QWindow *window = windows.constFirst();
    return QRectF(window->width() - kButtonMargin - kButtonSize,
                  window->height() - kButtonMargin - kButtonSize, kButtonSize, kButtonSize);
}

struct PickerState {
    bool open = false;
};

// The demo signs in as the client starts: the chat's timeline is made once the account's cache
// is attached, so a pick goes into the account's durable outbox like a composer's send.
constexpr auto kAttachPoll = std::chrono::milliseconds(50);
constexpr int kAttachPolls = 600;

QCoro::Task<> pickAndSend(QPointer<HomeViewModel> home, QPointer<GifScope> scope,
                          std::shared_ptr<const ChatListItem> chat, Clock &clock,
                          std::shared_ptr<PickerState> state)
{
    for (int polls = 0; home && !home->hasAccountCache() && polls < kAttachPolls; ++polls)
        co_await clock.sleep(kAttachPoll);
    if (!home || !scope)
        co_return;
    home->selectChat(chat->id);
    state->open = true;
    const std::optional<GifItem> gif = co_await scope->pick(&composerButton);
    state->open = false;
    if (!gif || !home || !scope)
        co_return;
    bool sent = false;
    if (TimelineStore *timeline = home->timelineFor(*chat))
        sent = co_await timeline->sendGif(gif->assetId, gif->spokenName(), gif->provider);
    if (!scope)
        co_return;
    if (!sent) {
        if (Overlays *overlays = scope->overlays())
            overlays->showToast(QStringLiteral("Не удалось отправить GIF"), AppToastTone::Failure);
        co_return;
    }
    if (GifStore *store = scope->store())
        co_await store->remember(*gif);
}

OpenResult openGifs(OpenTargetContext &context)
{
    QPointer<GifScope> scope = context.home.gifs();
    if (!scope || !scope->store() || !scope->overlays())
        return OpenResult::failed(QStringLiteral("GIF search is not available in this run"));
    QString error;
    const auto row = OpenTargets::chatTitled(context.chats, context.argument, &error);
    if (!row)
        return OpenResult::failed(error);
    auto state = std::make_shared<PickerState>();
    spawn(pickAndSend(QPointer(&context.home), scope, row, context.clock, state), "gif picker");
    // Shown once the picker is up over the chat and its first page (or its failure) is in.
    return OpenResult::showing([home = QPointer(&context.home), scope, id = row->id, state] {
        if (!home || !scope || !scope->store() || !state->open || home->selectedChatId() != id)
            return false;
        const GifPhase phase = scope->store()->phase();
        return phase == GifPhase::ready || phase == GifPhase::failed;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(gifsTarget, {
    .name = QStringLiteral("gifs"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the chat with this title, opened, with the GIF picker over it"),
    .open = quillora::openGifs,
})
