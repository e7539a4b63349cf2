/*
 * Hands a link to the platform opener and reports a false result and a thrown std::exception
 * alike, with one failure toast.
 */
#include "features/conversation/presentation/bubble/message_link_opener.h"

#include "core/platform/url_opener.h"
#include "ui/kit/overlays.h"

namespace quillora {

MessageLinkOpener::MessageLinkOpener(UrlOpener &opener, Overlays *overlays)
    : m_opener(opener), m_overlays(overlays)
{
}

QCoro::Task<> MessageLinkOpener::open(QUrl url, std::function<bool()> alive)
{
    Overlays *toasts = m_overlays; // taken before the wait
    bool opened = false;
    try {
        opened = co_await m_opener.open(std::move(url));
    } catch (const std::exception &) {
        opened = false;
    }
    // An empty `alive` counts as still there. After the wait only the coroutine's own copies are
    // read, no member.
    if (opened || !toasts || (alive && !alive()))
        co_return;
    toasts->showToast(QStringLiteral("Не удалось открыть ссылку"), AppToastTone::Failure);
}

} // namespace quillora
