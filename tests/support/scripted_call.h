#pragma once
// One scriptable operation of a fake REST client: each call takes the next scripted outcome
// (a value, a failure, or a hold that the test completes later), or the fallback when nothing
// is scripted. Answers resume the caller from the event loop, as a real reply does, unless
// `immediate` is set.
//
//     ScriptedCall<ChatListPage> onList;
//     onList.succeed(page).fail(ChatsApiException("Нет соединения"));
//     Completer<ChatListPage> held = onList.hold();  // the next call waits for held.complete(...)
//     onList.answerAlways([] { return ChatListPage{}; });

#include "core/async/completer.h"
#include "core/json/json.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QCoroTask>
#include <QMetaObject>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace quillora::test {

// Resumes the awaiting coroutine from the event loop.
inline QCoro::Task<> nextEventLoopTurn()
{
    Completer<> turn;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [turn]() mutable { turn.complete(); },
        Qt::QueuedConnection);
    co_await turn;
}

template<typename R>
class ScriptedCall {
    using Value = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr error;
        std::optional<Completer<R>> held;
    };

public:
    explicit ScriptedCall(std::string name = "call") : m_name(std::move(name)) {}

    // The value is always taken as R: succeed(std::nullopt) for an optional R scripts an empty
    // answer, not an outcome without a value.
    template<typename U = R>
        requires(!std::is_void_v<U>)
    ScriptedCall &succeed(std::type_identity_t<U> value)
    {
        m_outcomes.push_back(Outcome{std::move(value), nullptr, std::nullopt});
        return *this;
    }

    template<typename U = R>
        requires std::is_void_v<U>
    ScriptedCall &succeed()
    {
        m_outcomes.push_back(Outcome{std::monostate{}, nullptr, std::nullopt});
        return *this;
    }

    template<typename E>
    ScriptedCall &fail(E error)
    {
        m_outcomes.push_back(Outcome{std::nullopt, std::make_exception_ptr(std::move(error)),
                                     std::nullopt});
        return *this;
    }

    // The next call waits until the returned completer is completed (or failed).
    Completer<R> hold()
    {
        Completer<R> completer;
        m_outcomes.push_back(Outcome{std::nullopt, nullptr, completer});
        return completer;
    }

    // Answers every call for which nothing is scripted; it may throw. Without one such a call
    // fails with std::logic_error("unscripted call to <name>").
    void answerAlways(std::function<R()> answer) { m_fallback = std::move(answer); }

    // Answer without passing through the event loop.
    bool immediate = false;

    int count() const { return m_count; }
    std::size_t pending() const { return m_outcomes.size(); }

    QCoro::Task<R> next()
    {
        ++m_count;
        std::optional<Outcome> outcome;
        if (!m_outcomes.empty()) {
            outcome = std::move(m_outcomes.front());
            m_outcomes.pop_front();
        }
        const std::function<R()> fallback = m_fallback;
        const std::string name = m_name;
        const bool now = immediate;
        // Nothing of this object is touched from here on: the fake may go before the answer.
        if (!now)
            co_await nextEventLoopTurn();
        if (outcome && outcome->held) {
            if constexpr (std::is_void_v<R>) {
                co_await outcome->held->future();
                co_return;
            } else {
                co_return co_await outcome->held->future();
            }
        }
        if (outcome && outcome->error)
            std::rethrow_exception(outcome->error);
        if (outcome) {
            if constexpr (std::is_void_v<R>)
                co_return;
            else
                co_return std::move(*outcome->value);
        }
        if (!fallback)
            throw std::logic_error("unscripted call to " + name);
        if constexpr (std::is_void_v<R>) {
            fallback();
            co_return;
        } else {
            co_return fallback();
        }
    }

private:
    std::string m_name;
    std::deque<Outcome> m_outcomes;
    std::function<R()> m_fallback;
    int m_count = 0;
};

// The calls a fake received, in order, each with its arguments as a JSON object (absent
// optional arguments as null), so tests can check what a store asked for.
struct RecordedCall {
    QString method;
    Json args;
};

class CallLog {
public:
    void record(const char *method, Json args)
    {
        m_calls.append(RecordedCall{QString::fromLatin1(method), std::move(args)});
    }
    const QList<RecordedCall> &all() const { return m_calls; }
    QList<Json> argsOf(const QString &method) const
    {
        QList<Json> args;
        for (const RecordedCall &call : m_calls) {
            if (call.method == method)
                args.append(call.args);
        }
        return args;
    }
    int count(const QString &method) const { return static_cast<int>(argsOf(method).size()); }
    void clear() { m_calls.clear(); }

private:
    QList<RecordedCall> m_calls;
};

// Argument values for a CallLog.
inline Json callArg(const QString &text)
{
    return Json(toStd(text));
}
inline Json callArg(const std::optional<QString> &text)
{
    return text ? callArg(*text) : Json(nullptr);
}
inline Json callArg(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(toStd(text));
    return list;
}

} // namespace quillora::test
