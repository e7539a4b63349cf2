/*
 * Everything here runs on the GLib main context: an input watch turns lines into commands, and the
 * channel handlers answer the application's calls. Commands such as `idle` and `lock` only change
 * state that is read when the application next asks. The update hand-off joins both sides: a
 * command starts a timer, and either the application's confirmation removes it or its expiry ends
 * the run with code 3. Both outcomes leave through `onQuit`.
 */
#include "host_script.h"

#include "quillora_engine.h"

#include <cstdio>

namespace quillora::engine_host {

namespace {

using codec::MethodResult;
using codec::Value;

// What a locked session reports as idle time, as the Windows host does.
constexpr std::int64_t kLockedIdleMilliseconds = 300000;

// Gives an empty string for a missing member and for one that is not text, so callers need a
// single emptiness test. The caller checks beforehand that the value is a map.
std::string textMember(const Value &map, std::string_view key)
{
    const Value *member = map.find(key);
    const std::string *text = member ? member->get<std::string>() : nullptr;
    return text ? *text : std::string();
}

} // namespace

// The flush matters because standard output is fully buffered when it is a pipe, and a waiting
// reader would not see the line.
void say(const std::string &line)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

HostScript::HostScript(host::BinaryMessenger &messenger, unsigned updateLimitSeconds)
    : m_systemIdle(messenger, "dev.vyt.quillora/system-idle"),
      m_updater(messenger, "dev.vyt.quillora/updater"),
      m_links(messenger, QUILLORA_LINKS_CHANNEL),
      m_updateLimitSeconds(updateLimitSeconds)
{
    // The links channel gets no handler, as it is only used for sending.
    m_systemIdle.SetMethodCallHandler([this](const codec::MethodCall &call) { return systemIdle(call); });
    m_updater.SetMethodCallHandler([this](const codec::MethodCall &call) { return updater(call); });
}

HostScript::~HostScript()
{
    // A nonzero id means the source is still attached. The callbacks clear their id before they
    // return G_SOURCE_REMOVE, so a source is not removed twice.
    if (m_updateTimer)
        g_source_remove(m_updateTimer);
    if (m_inputWatch)
        g_source_remove(m_inputWatch);
    if (m_input)
        g_io_channel_unref(m_input);
}

void HostScript::listen()
{
    m_input = g_io_channel_unix_new(0);
    // Hang-up and error are watched too, so the closing of the other end is noticed even when
    // there is nothing left to read.
    m_inputWatch = g_io_add_watch(m_input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                  &HostScript::readCommands, this);
}

MethodResult HostScript::systemIdle(const codec::MethodCall &call)
{
    say("call dev.vyt.quillora/system-idle " + call.method + " " + codec::describe(call.arguments));
    if (call.method != "idleMilliseconds")
        return MethodResult::notImplemented();
    // Locking hides the set idle time without losing it: after `idle 5000`, `lock` answers 300000
    // and `unlock` answers 5000 again.
    return MethodResult::success(Value(m_locked ? kLockedIdleMilliseconds : m_idleMilliseconds));
}

MethodResult HostScript::updater(const codec::MethodCall &call)
{
    // The feed and the key are deployment settings, not secrets; the line shows what arrived.
    say("call dev.vyt.quillora/updater " + call.method + " " + codec::describe(call.arguments));
    if (call.method == "start") {
        if (!call.arguments.is<codec::Map>())
            return MethodResult::error("BAD_ARGS", "start needs a feed and a key");
        // An absent, empty or non-text setting is answered as a success carrying false; only an
        // argument that is not a map is an error.
        m_updaterStarted = !textMember(call.arguments, "feedUrl").empty() &&
                           !textMember(call.arguments, "publicKey").empty();
        return MethodResult::success(Value(m_updaterStarted));
    }
    if (call.method == "checkForUpdates")
        return MethodResult::success();
    if (call.method == "setBusy") {
        const bool *flag = call.arguments.get<bool>();
        m_busy = flag && *flag;
        return MethodResult::success();
    }
    if (call.method == "confirmShutdown") {
        // A confirmation with no hand-off pending still quits, just without the extra line.
        if (m_updateTimer) {
            g_source_remove(m_updateTimer);
            m_updateTimer = 0;
            say("update-confirmed");
        }
        // `onQuit` must return for the answer below to go out, so it should only request the end,
        // as stopping the main loop does.
        if (onQuit)
            onQuit(0);
        return MethodResult::success();
    }
    return MethodResult::notImplemented();
}

void HostScript::command(const std::string &line)
{
    const std::size_t blank = line.find(' ');
    // Without a blank, `find` gives npos and the whole line is the word. Only the first blank
    // splits, so `link a b` passes on "a b".
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (word == "link") {
        m_links.InvokeMethod(QUILLORA_LINKS_METHOD_RECEIVED, Value(rest));
        say("posted " QUILLORA_LINKS_CHANNEL " " QUILLORA_LINKS_METHOD_RECEIVED);
    } else if (word == "prepare-for-update") {
        m_updater.InvokeMethod("prepareForUpdate");
        say("posted dev.vyt.quillora/updater prepareForUpdate");
        // A repeated command sends the message again but does not extend the limit that is already
        // running.
        if (!m_updateTimer)
            m_updateTimer = g_timeout_add_seconds(m_updateLimitSeconds, &HostScript::updateTimedOut, this);
    } else if (word == "suspend" || word == "resume") {
        const std::string method = word == "suspend" ? "systemSuspend" : "systemResume";
        m_systemIdle.InvokeMethod(method);
        say("posted dev.vyt.quillora/system-idle " + method);
    } else if (word == "idle") {
        // Text that is not a number becomes 0.
        m_idleMilliseconds = std::strtoll(rest.c_str(), nullptr, 10);
    } else if (word == "lock" || word == "unlock") {
        m_locked = word == "lock";
    } else if (word == "close") {
        if (onClose)
            onClose();
    } else if (!word.empty()) {
        say("unknown-command " + word);
    }
}

gboolean HostScript::readCommands(GIOChannel *channel, GIOCondition condition, gpointer self)
{
    auto *script = static_cast<HostScript *>(self);
    // Input is looked at before hang-up, so lines written just before the pipe closed are still
    // carried out. Each dispatch handles one line and keeps the watch; GLib calls again for what
    // remains in the channel's buffer.
    if (condition & G_IO_IN) {
        gchar *text = nullptr;
        gsize length = 0;
        if (g_io_channel_read_line(channel, &text, &length, nullptr, nullptr) == G_IO_STATUS_NORMAL && text) {
            std::string line(text, length);
            g_free(text);
            // The line read includes its terminator, which would otherwise become part of the
            // command word or the link.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            script->command(line);
            return G_SOURCE_CONTINUE;
        }
        g_free(text);
    }
    // The test's end of the pipe closed: no more commands.
    script->m_inputWatch = 0;
    return G_SOURCE_REMOVE;
}

gboolean HostScript::updateTimedOut(gpointer self)
{
    auto *script = static_cast<HostScript *>(self);
    // Cleared first because returning G_SOURCE_REMOVE destroys the source; a stale id would be
    // removed again by the destructor or by a confirmation.
    script->m_updateTimer = 0;
    say("update-not-confirmed");
    if (script->onQuit)
        script->onQuit(3);
    return G_SOURCE_REMOVE;
}

} // namespace quillora::engine_host
