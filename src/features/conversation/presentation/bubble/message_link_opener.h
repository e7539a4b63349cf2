#pragma once
// Opens a link of a bubble (a link in its text, its link card) with the system's handler; when
// the handler refuses or fails, says "Не удалось открыть ссылку" on the toast service taken
// before the wait.

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace quillora {

class Overlays;
class UrlOpener;

class MessageLinkOpener {
public:
    // `overlays` may be null (no toast host). `alive` says whether the bubble's view is still
    // there after the wait.
    MessageLinkOpener(UrlOpener &opener, Overlays *overlays);

    QCoro::Task<> open(QUrl url, std::function<bool()> alive = {});

private:
    UrlOpener &m_opener;
    Overlays *m_overlays;
};

} // namespace quillora
