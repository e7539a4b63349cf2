/*
 * Fills an existing chat with 1,200 text messages and a few system notices, spread over four time
 * spans measured back from the demo clock. seedConversationHistory walks the spans from oldest to
 * newest; its helpers append one message at a time and then set the creation time on the stored
 * message. Append order and time order have to agree, so the spans must stay sorted and newer
 * lines must be seeded after this runs.
 */
#include "demo_conversation.h"

#include "demo_text.h"
#include "fake_server_chats.h"
#include "fake_server_messages.h"

#include <array>
#include <chrono>

namespace quillora::test {

namespace {

const std::array<const char *, 12> kPhrases = {
    "Посмотрел сборку, всё работает.",
    "Давайте обсудим это на созвоне.",
    "Готово, проверьте, пожалуйста.",
    "Я займусь этим после обеда.",
    "Есть пара вопросов по макетам.",
    "Отличная идея, поддерживаю!",
    "Отчёт выложила в общую папку.",
    "Нужно ещё немного времени на тесты.",
    "Поправил замечания из ревью.",
    "Кто возьмёт задачу с уведомлениями?",
    "Спасибо, всё понятно.",
    "Перенесём на завтра, если никто не против.",
};

Json person(const QString &id, const QString &name)
{
    return Json{{"userId", id.toStdString()}, {"displayName", name.toStdString()}};
}

// A system message at `at` (the chat's next sequence).
void notice(DemoWorkspace &demo, const QString &chatId, Instant at, const char *event, Json extra)
{
    // The chat must already be in demo.messages, because the pointer is used as it comes.
    FakeChat *chat = demo.messages.chat(chatId);
    FakeMessage message;
    message.id = demo.messages.newId(QStringLiteral("sys-"));
    message.senderId = QString();
    Json data = std::move(extra);
    // Set after the caller's fields are taken over, so this name wins if `extra` holds an "event"
    // too.
    data["event"] = event;
    message.content = Json{{"type", "system"}, {"version", 1}, {"data", data}, {"fallback", ""}};
    FakeMessage &added = demo.messages.appendMessage(*chat, std::move(message));
    added.createdAt = at;
}

void text(DemoWorkspace &demo, const QString &chatId, const QString &sender, Instant at,
          const QString &body)
{
    FakeMessage &added = demo.messages.addText(chatId, sender, body);
    added.createdAt = at;
}

} // namespace

void seedConversationHistory(DemoWorkspace &demo, const QString &chatId, const QStringList &authors)
{
    using namespace std::chrono;
    const Instant now = demo.clock.now();
    const QString me = demo.accountId;
    const Json boris = person(QStringLiteral("u2"), demoText("Борис Иванов"));
    const Json darya = person(QStringLiteral("u5"), demoText("Дарья Морозова"));

    // Spans, oldest first: last year, earlier this year, yesterday, today (before the newest
    // lines, which the group's seed says afterwards).
    struct Span {
        Instant from;
        Instant to;
        int count;
    };
    // Each span starts after the previous one ends, which keeps the appended times rising.
    const Span spans[] = {
        {now - hours(24 * 380), now - hours(24 * 370), 200},
        {now - hours(24 * 60), now - hours(24 * 3), 600},
        {now - hours(30), now - hours(20), 300},
        {now - hours(6), now - hours(1), 100},
    };
    notice(demo, chatId, spans[0].from - minutes(10), "chat_created", Json{{"actor", boris}});
    notice(demo, chatId, spans[0].from - minutes(5), "member_added",
           Json{{"actor", darya}, {"subject", darya}});
    // `n` runs on across the spans, so the cycle of phrases does not restart at a span's edge.
    // `authors` must not be empty: its size is a divisor below.
    int n = 0;
    int spanIndex = 0;
    for (const Span &span : spans) {
        // Even spacing: 240 hours over 200 messages gives 72 minutes, 10 hours over 300 gives 2
        // minutes. The last message lands one step before `to`.
        const auto step = (span.to - span.from) / span.count;
        for (int i = 0; i < span.count; ++i, ++n) {
            const Instant at = span.from + step * i;
            // Runs of one author: the author changes every 1 to 4 messages.
            const QString author = authors.at((n / (1 + n % 4)) % authors.size());
            text(demo, chatId, author, at,
                 demoText(kPhrases[static_cast<std::size_t>(n) % kPhrases.size()]));
            // Fires once, at i = 300 of the second span; one second later is still well before the
            // next message.
            if (i == span.count / 2 && spanIndex == 1)
                notice(demo, chatId, at + seconds(1), "chat_renamed",
                       Json{{"actor", boris}, {"title", "Команда"}});
            if (i == span.count / 3 && spanIndex == 2)
                notice(demo, chatId, at + seconds(1), "message_pinned", Json{{"actor", boris}});
        }
        ++spanIndex;
    }
    Q_UNUSED(me);
}

} // namespace quillora::test
