#pragma once
// HttpClient over QNetworkAccessManager. All instances share one manager (one connection
// pool) unless given their own.
//
// Plain http to another computer is refused before anything is sent (clear_text_policy.h).
// Redirects are never followed: a 3xx comes back as a response, so Authorization and
// X-Workspace-Id never travel to a host the caller did not address. Cookies are neither stored
// nor sent. Methods other than GET and HEAD go out as custom requests with the body as given,
// which carries a body on DELETE and PATCH and adds no guessed Content-Type to a bare POST.

#include "core/net/http_client.h"

#include <QPointer>

#include <memory>

class QNetworkAccessManager;

namespace quillora {

class QtHttpClient final : public HttpClient {
public:
    // `manager` is not owned; without one the process-wide shared manager is used.
    explicit QtHttpClient(QNetworkAccessManager *manager = nullptr);
    ~QtHttpClient() override;
    QtHttpClient(const QtHttpClient &) = delete;
    QtHttpClient &operator=(const QtHttpClient &) = delete;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    // The head as soon as it is in; the body follows through a read buffer of 1 MiB, so a
    // reader that stops reading holds the transfer back.
    QCoro::Task<HttpStreamedResponse> sendStreamed(HttpRequest request) override;
    // Aborts the requests in flight; later sends fail with HttpClientException.
    void close() override;

    // Replies started by this client that have not finished yet.
    int inFlightCount() const;

    // The manager shared by the process, created on first use and released first thing in the
    // application object's destructor.
    static QNetworkAccessManager &sharedManager();

    struct State; // shared with the replies in flight

private:
    QPointer<QNetworkAccessManager> m_manager;
    std::shared_ptr<State> m_state;
};

} // namespace quillora
