/*
 * Runs the real HTTP gazebo client against an in-process fake server and turns whatever a call
 * throws into a plain value that tests can compare. A test sets up the fake state, passes a
 * coroutine to failureOf, which blocks until it finishes, and compares the result with an expected
 * ApiFailure. The server and the client share one fake clock, so both see the same time.
 */
#pragma once
// The gazebo REST client against the fake workspace server, on a fake clock.

#include "auth/qt_printers.h"
#include "core/net/qt_http_client.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "fake_server.h"
#include "fake_server_gazebos.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/data/http_gazebos_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace quillora::test {

// What a failed call raised, flattened for comparison.
struct ApiFailure {
    QString message;
    std::optional<QString> code;
    std::optional<QString> details;
    std::optional<qint64> retryAfterSeconds;
    // Set from the exception type that was caught, not from a value the exception carries.
    bool sessionInvalid = false;

    bool operator==(const ApiFailure &) const = default;
    friend void PrintTo(const ApiFailure &f, std::ostream *os)
    {
        *os << "{" << f.message.toStdString() << ", code=" << f.code.value_or("-").toStdString()
            << ", details=" << f.details.value_or("-").toStdString()
            << ", retryAfter=" << (f.retryAfterSeconds ? std::to_string(*f.retryAfterSeconds) : "-")
            << ", sessionInvalid=" << f.sessionInvalid << "}";
    }
};

inline ApiFailure incomplete(std::optional<QString> details = std::nullopt)
{
    // Code, retry delay and session flag stay at their defaults, so a comparison also demands that
    // the client reported none of them.
    return {QStringLiteral("Сервер вернул неполный ответ"), std::nullopt, std::move(details)};
}

class GazebosApiFixture : public ::testing::Test {
protected:
    using Call = std::function<QCoro::Task<>()>;

    // Members are built in declaration order: the routes need the server and clock, and the client
    // needs the server's address, the HTTP client and the clock.
    FakeWorkspaceServer server;
    FakeClock clock;
    FakeGazebosState &state = installGazeboRoutes(server, clock);
    QtHttpClient http;
    HttpGazebosApi api{server.baseUrl(), http, clock};
    const QString token = QStringLiteral("t1");

    // The failure `call` raised; none when it succeeded.
    std::optional<ApiFailure> failureOf(const Call &call)
    {
        try {
            // Other exception types are not caught below and reach the test itself.
            test::waitFor(call());
        } catch (const GazebosSessionInvalidException &error) {
            // Handlers are tried in order, so the session one stays ahead of the general one.
            return ApiFailure{error.message(), error.code(), error.details(),
                              error.retryAfterSeconds(), true};
        } catch (const GazebosApiException &error) {
            return ApiFailure{error.message(), error.code(), error.details(),
                              error.retryAfterSeconds(), false};
        }
        return std::nullopt;
    }
};

} // namespace quillora::test
