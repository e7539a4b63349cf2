#pragma once
// Collects every message logged while alive, each as "<category>: <text>", so a test can see
// what was logged and under which logging category.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quillora::test {

class CapturedLog {
public:
    CapturedLog() : m_previous(qInstallMessageHandler(&CapturedLog::capture))
    {
        s_lines = &m_lines;
    }
    ~CapturedLog()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    const QStringList &lines() const { return m_lines; }

private:
    static void capture(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        if (s_lines)
            s_lines->append(QString::fromLatin1(context.category ? context.category : "")
                            + QStringLiteral(": ") + text);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

} // namespace quillora::test
