#include "core/net/send_request.h"

#include "core/async/with_timeout.h"
#include "core/json/json.h"
#include "core/net/transport_exception.h"

#include <new>

namespace quillora {

namespace {

QString timedOutText(Duration limit)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return QStringLiteral("request timed out after %1s").arg(seconds);
}

} // namespace

QCoro::Task<HttpResponse> sendRequest(HttpClient &client, HttpRequest request, Clock &clock,
                                      Duration limit)
{
    // Our own abort signal, so a time-out stops the exchange without firing the caller's; the
    // caller's still stops it.
    auto abort = std::make_shared<HttpAbortSignal>();
    auto outer = std::move(request.abortSignal);
    const int outerListener = outer ? outer->onAbort([abort] { abort->abort(); }) : 0;
    request.abortSignal = abort;
    struct Unlink {
        std::shared_ptr<HttpAbortSignal> outer;
        int listener;
        ~Unlink()
        {
            if (outer)
                outer->removeListener(listener);
        }
    } unlink{outer, outerListener};

    try {
        co_return co_await withTimeout(client.send(std::move(request)), limit, clock);
    } catch (const TimeoutException &) {
        abort->abort();
        throw TransportException(TransportFailureKind::Timeout, timedOutText(limit));
    } catch (const HttpBodyTooLargeException &error) {
        throw TransportException(TransportFailureKind::Unexpected,
                                 QStringLiteral("response exceeds %1 byte limit")
                                     .arg(error.limit()));
    } catch (const HttpClientException &) {
        throw TransportException(TransportFailureKind::Network,
                                 QStringLiteral("network request failed"));
    } catch (const TransportException &) {
        throw;
    } catch (const std::logic_error &) {
        throw;
    } catch (const TypeError &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (...) {
        throw TransportException(TransportFailureKind::Unexpected,
                                 QStringLiteral("request could not be completed"));
    }
}

} // namespace quillora
