/*
 * Sorts a captured exception by rethrowing it and letting typed catch clauses pick the answer. The
 * functions that need fields of the API error go through one helper, which hands them a pointer to
 * it or null; the transport kind and the session check have catch clauses of their own. No state
 * is kept between calls. In the functions that rethrow here, a null exception_ptr throws nothing
 * and ends in the fallback answer.
 */
#include "features/gazebos/data/gazebo_failures.h"

#include "core/async/spawn.h"
#include "core/net/http_client_exception.h"
#include "core/net/transport_exception.h"
#include "core/util/exception_type_name.h"
#include "features/gazebos/data/gazebos_api_exception.h"

namespace quillora::gazebo_failures {

namespace {

// Calls `visit` with the failure as a GazebosApiException, or with null.
template<typename Visit>
auto withApiFailure(const std::exception_ptr &failure, Visit visit)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const GazebosApiException &error) {
        // The visitor runs inside the handler, where the exception object is certain to be alive,
        // so it should return values and not keep the pointer.
        return visit(&error);
    } catch (...) {
    }
    return visit(static_cast<const GazebosApiException *>(nullptr));
}

} // namespace

QString userText(const std::exception_ptr &failure)
{
    return withApiFailure(failure, [](const GazebosApiException *error) {
        if (!error)
            return gazebo_texts::kRequestFailed;
        if (error->code() == QLatin1String("gazebo_command_conflict"))
            return kCommandConflictText;
        // With the message "Занято" and 5 seconds the text becomes "Занято. Повторите через 5 с."
        if (const auto seconds = error->retryAfterSeconds())
            return QStringLiteral("%1. Повторите через %2 с.").arg(error->message()).arg(*seconds);
        return error->message();
    });
}

QString kind(const std::exception_ptr &failure)
{
    // Handlers are tried from top to bottom, so a type derived from another one must stay above
    // it.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const TimeoutException &) {
        return QStringLiteral("timeout");
    } catch (const TransportException &error) {
        return toName(error.kind());
    } catch (const HttpClientException &) {
        return QStringLiteral("network");
    } catch (const GazebosApiException &error) {
        // An API error without a transport kind leaves the try block and ends as "unexpected", as
        // a null failure does.
        if (error.transportKind())
            return toName(*error.transportKind());
    } catch (...) {
    }
    return QStringLiteral("unexpected");
}

std::optional<QString> reportedCode(const std::exception_ptr &failure)
{
    static const QStringList kKnown{QStringLiteral("invalid_cursor"),
                                    QStringLiteral("repeated_reset_required"),
                                    QStringLiteral("invalid_session"),
                                    QStringLiteral("rate_limited"),
                                    QStringLiteral("gazebos_unavailable")};
    const auto code = codeOf(failure);
    if (!code)
        return std::nullopt;
    // "rate_limited" passes unchanged while "gazebo_command_conflict" becomes "other", which keeps
    // the reported values to a fixed set.
    return kKnown.contains(*code) ? *code : QStringLiteral("other");
}

QString typeName(const std::exception_ptr &failure)
{
    return exceptionTypeName(failure);
}

bool isSessionInvalid(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const GazebosSessionInvalidException &) {
        return true;
    } catch (...) {
    }
    return false;
}

std::optional<QString> codeOf(const std::exception_ptr &failure)
{
    return withApiFailure(failure, [](const GazebosApiException *error) {
        return error ? error->code() : std::nullopt;
    });
}

} // namespace quillora::gazebo_failures
