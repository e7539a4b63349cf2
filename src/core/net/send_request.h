#pragma once
// Sends one request within a time limit and turns every recoverable failure into a
// TransportException. The response comes back whatever its status; there is no retry.

#include "core/net/http_client.h"
#include "core/time/clock.h"

#include <chrono>

namespace quillora {

inline constexpr Duration kDefaultRequestTimeout = std::chrono::seconds(20);

// The limit covers the whole exchange, body included, and runs on `clock`. When it passes, the
// request is aborted and TransportException(timeout, "request timed out after <N>s") is raised,
// N being the limit in whole seconds. A failed exchange raises (network, "network request
// failed"); a request refused because it would go out in the clear to another computer
// (insecure, clear_text_policy.h); a response body past the request's limit (unexpected, "response exceeds <N> byte
// limit"); any other recoverable failure (unexpected, "request could not be completed").
// Programming errors (std::logic_error, TypeError) pass through unchanged.
QCoro::Task<HttpResponse> sendRequest(HttpClient &client, HttpRequest request, Clock &clock,
                                      Duration limit = kDefaultRequestTimeout);

// The same for an exchange whose body is read as it arrives: the limit covers only the wait for
// the status and headers, with the same failures. The body has no limit in time; a read failure
// of the body is the stream's HttpClientException.
QCoro::Task<HttpStreamedResponse> sendStreamedRequest(HttpClient &client, HttpRequest request,
                                                      Clock &clock,
                                                      Duration limit = kDefaultRequestTimeout);

} // namespace quillora
