#include "core/net/send_request.h"

#include "core/async/with_timeout.h"
#include "core/net/clear_text_policy.h"
#include "core/net/http_client_exception.h"
#include "core/net/transport_exception.h"
#include "core/util/programming_error.h"

namespace quillora {

namespace {

QString timedOutText(Duration limit)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return QStringLiteral("request timed out after %1s").arg(seconds);
}

// Starts `exchange` on `client` with an abort signal of our own, so a time-out stops the exchange
// without firing the caller's; the caller's still stops it. Waits for what `exchange` gives
// within the limit and turns recoverable failures into TransportException.
template<typename T, typename Exchange>
QCoro::Task<T> bounded(HttpRequest request, Clock &clock, Duration limit, Exchange exchange)
{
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
        co_return co_await withTimeout(exchange(std::move(request)), limit, clock);
    } catch (const TimeoutException &) {
        abort->abort();
        throw TransportException(TransportFailureKind::Timeout, timedOutText(limit));
    } catch (const ClearTextRefusedException &) {
        throw TransportException(TransportFailureKind::Insecure, kClearTextRefusedDetail);
    } catch (const HttpBodyTooLargeException &error) {
        throw TransportException(TransportFailureKind::Unexpected,
                                 QStringLiteral("response exceeds %1 byte limit")
                                     .arg(error.limit()));
    } catch (const HttpClientException &) {
        throw TransportException(TransportFailureKind::Network,
                                 QStringLiteral("network request failed"));
    } catch (const TransportException &) {
        throw;
    } catch (...) {
        rethrowIfProgrammingError();
        throw TransportException(TransportFailureKind::Unexpected,
                                 QStringLiteral("request could not be completed"));
    }
}

} // namespace

QCoro::Task<HttpResponse> sendRequest(HttpClient &client, HttpRequest request, Clock &clock,
                                      Duration limit)
{
    return bounded<HttpResponse>(std::move(request), clock, limit, [&client](HttpRequest r) {
        return client.send(std::move(r));
    });
}

QCoro::Task<HttpStreamedResponse> sendStreamedRequest(HttpClient &client, HttpRequest request,
                                                      Clock &clock, Duration limit)
{
    return bounded<HttpStreamedResponse>(std::move(request), clock, limit,
                                         [&client](HttpRequest r) {
                                             return client.sendStreamed(std::move(r));
                                         });
}

} // namespace quillora
