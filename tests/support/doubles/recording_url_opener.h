#pragma once
// A link opener for tests: applies the same allow-list, records what it opened and what it
// refused, and answers `setResult` (true by default) for allowed links.

#include "core/platform/url_opener.h"

#include <QList>

namespace quillora {

class RecordingUrlOpener final : public UrlOpener {
public:
    QCoro::Task<bool> open(QUrl url) override
    {
        if (!isAllowed(url)) {
            m_refused.append(url);
            co_return false;
        }
        m_opened.append(url);
        co_return bool(m_result);
    }

    void setResult(bool result) { m_result = result; }
    const QList<QUrl> &opened() const { return m_opened; }
    const QList<QUrl> &refused() const { return m_refused; }

private:
    bool m_result = true;
    QList<QUrl> m_opened;
    QList<QUrl> m_refused;
};

} // namespace quillora
