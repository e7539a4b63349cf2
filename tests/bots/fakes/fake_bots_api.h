#pragma once
// A scriptable bots client for the bots pane's tests: every call is logged with its arguments
// and answered by its script; unscripted calls fail with std::logic_error unless a script has
// a fallback (answerAlways).

#include "features/bots/data/bots_api.h"
#include "scripted_call.h"

namespace quillora::test {

class FakeBotsApi final : public BotsApi {
public:
    CallLog log;
    ScriptedCall<std::vector<BotRecord>> onList{"list"};
    ScriptedCall<CreatedBot> onCreate{"create"};
    ScriptedCall<QString> onRotate{"rotate"};
    ScriptedCall<void> onRevoke{"revoke"};
    bool closed = false;

    QCoro::Task<std::vector<BotRecord>> list(QString token) override
    {
        log.record("list", Json{{"token", callArg(token)}});
        return onList.next();
    }
    QCoro::Task<CreatedBot> create(QString commandId, QString name, QString token) override
    {
        log.record("create", Json{{"commandId", callArg(commandId)}, {"name", callArg(name)},
                                  {"token", callArg(token)}});
        return onCreate.next();
    }
    QCoro::Task<QString> rotate(QString botId, QString commandId, QString token) override
    {
        log.record("rotate", Json{{"botId", callArg(botId)}, {"commandId", callArg(commandId)},
                                  {"token", callArg(token)}});
        return onRotate.next();
    }
    QCoro::Task<> revoke(QString botId, QString commandId, QString token) override
    {
        log.record("revoke", Json{{"botId", callArg(botId)}, {"commandId", callArg(commandId)},
                                  {"token", callArg(token)}});
        return onRevoke.next();
    }
    void close() override { closed = true; }
};

} // namespace quillora::test
