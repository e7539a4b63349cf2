#pragma once
// A file dialog that answers from a script, for the pickers of the upload tray and the avatar
// uploaders.

#include "features/attachments/data/file_dialog_port.h"

#include <deque>
#include <optional>
#include <stdexcept>

namespace quillora::test {

// Answers each dialog with the next scripted list of files (nothing chosen when none is left),
// or raises the next scripted failure.
class ScriptedFileDialog final : public FileDialogPort {
public:
    struct Request {
        QString title;
        QStringList nameFilters;
    };

    void choose(QList<QUrl> files) { m_answers.push_back(std::move(files)); }
    void fail() { m_answers.push_back(std::nullopt); }
    const QList<Request> &requests() const { return m_requests; }

    QCoro::Task<QList<QUrl>> chooseFiles(QString title, QStringList nameFilters) override
    {
        m_requests.append({title, nameFilters});
        if (m_answers.empty())
            co_return QList<QUrl>();
        const std::optional<QList<QUrl>> answer = m_answers.front();
        m_answers.pop_front();
        if (!answer)
            throw std::runtime_error("no dialog on this platform");
        QList<QUrl> files = *answer;
        co_return files;
    }

private:
    std::deque<std::optional<QList<QUrl>>> m_answers;
    QList<Request> m_requests;
};

} // namespace quillora::test
