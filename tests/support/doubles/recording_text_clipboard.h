#pragma once
// A clipboard for tests: records what was written, or fails when told to.

#include "core/platform/text_clipboard.h"

#include <QStringList>

namespace quillora {

class RecordingTextClipboard final : public TextClipboard {
public:
    QCoro::Task<bool> setText(QString text) override
    {
        if (m_fail)
            co_return false;
        m_written.append(text);
        co_return true;
    }

    void failWrites(bool fail) { m_fail = fail; }
    const QStringList &written() const { return m_written; }

private:
    bool m_fail = false;
    QStringList m_written;
};

} // namespace quillora
