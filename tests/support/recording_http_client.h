#pragma once
// An HttpClient that notes every request the moment it is handed over, then passes it on to
// the real client. A test that must show that no request was made asks this one: it sees a
// request at once, before any of its traffic has reached the server.

#include "core/net/http_client.h"

#include <QList>
#include <QString>

namespace quillora::test {

class RecordingHttpClient final : public HttpClient {
public:
    explicit RecordingHttpClient(HttpClient &inner) : m_inner(inner) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        m_paths.append(request.url.path());
        return m_inner.send(std::move(request));
    }
    void close() override { m_inner.close(); }

    // Requests handed over so far, of one path or of all.
    qsizetype sentCount() const { return m_paths.size(); }
    qsizetype sentCount(const QString &path) const { return m_paths.count(path); }
    void forget() { m_paths.clear(); }

private:
    HttpClient &m_inner;
    QList<QString> m_paths;
};

} // namespace quillora::test
