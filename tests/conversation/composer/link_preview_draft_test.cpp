// The link preview of the text being written, on the fake clock: the pause before asking, the
// cache and its refresh, only the first link, dismissing and taking the dismissed links, and
// late answers.

#include "core/async/completer.h"
#include "core/util/text_editing_model.h"
#include "doubles/fake_clock.h"
#include "event_loop.h"
#include "features/conversation/presentation/composer/link_preview_draft.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// The server's answers, held until the test gives them.
struct Previews {
    // An entry here and the one at the same index in pending belong to one question, because
    // fetch() appends to both lists before it suspends. Tests use that index to choose which
    // question to answer.
    QStringList asked;
    QList<std::shared_ptr<Completer<std::optional<LinkPreviewMetadata>>>> pending;

    // The function returned keeps a pointer to this object, so the object must stay in place for
    // as long as the draft can ask. A call records its question and then stays suspended until the
    // test completes it.
    LinkPreviewDraft::Fetch fetch()
    {
        return [this](QUrl link) -> QCoro::Task<std::optional<LinkPreviewMetadata>> {
            asked << link.toString();
            // Shared between the list and the coroutine frame, so the test can complete it from
            // outside while the coroutine waits on it.
            auto answer = std::make_shared<Completer<std::optional<LinkPreviewMetadata>>>();
            pending << answer;
            // After this wait only locals are read. The fixture relies on that: it drops the
            // draft, and the function stored in it, before it releases the waiting calls.
            auto value = co_await answer->future();
            co_return value;
        };
    }
    // The card carries the very link that was asked for. Draining before returning lets the draft
    // take the answer in, so a test can check it on the next line.
    void answer(int index, const QString &title)
    {
        LinkPreviewMetadata card;
        card.url = QUrl(asked.at(index));
        card.title = title;
        pending.at(index)->complete(std::optional<LinkPreviewMetadata>(card));
        drainEventLoop();
    }
    // An empty optional is a completed answer that says there is no preview, unlike a question
    // still waiting.
    void answerNothing(int index)
    {
        pending.at(index)->complete(std::optional<LinkPreviewMetadata>());
        drainEventLoop();
    }
};

struct LinkPreview : ::testing::Test {
    FakeClock clock;
    TextEditingModel text;
    Previews server;
    std::unique_ptr<LinkPreviewDraft> draft;

    // Questions a test left unanswered end with no card, so their coroutines finish and free
    // their frames before the fixture goes.
    ~LinkPreview() override
    {
        // The draft goes first, so the answers released below have no live draft to change.
        draft.reset();
        // This also reaches questions a test has already answered, so it relies on a second
        // complete() being tolerated.
        for (const auto &pending : server.pending)
            pending->complete(std::optional<LinkPreviewMetadata>());
        drainEventLoop();
    }

    void make() { draft = std::make_unique<LinkPreviewDraft>(text, server.fetch(), clock); }
    // Replaces the whole text in one edit, so one call counts as one keystroke for the pause.
    void type(const QString &value)
    {
        text.setText(value);
        drainEventLoop();
    }
    // Moving the clock may only queue work, so the loop is drained before anything is checked.
    void wait(Duration d)
    {
        clock.advance(d);
        drainEventLoop();
    }
};

// The second edit comes 400 ms after the first. Another 400 ms makes 800 ms since the first edit
// but only 400 since the last, so nothing is asked; the next 100 ms completes a pause of 500 ms.
TEST_F(LinkPreview, TheWaitRestartsWithEachKeystrokeAndTextAfterTheLinkAsksNothing)
{
    make();
    type(QStringLiteral("см. https://example.org"));
    EXPECT_TRUE(draft->loading());
    EXPECT_TRUE(draft->shown());
    EXPECT_EQ(draft->source(), QStringLiteral("example.org"));
    EXPECT_EQ(draft->title(), QStringLiteral("Загружаем превью…"));
    wait(400ms);
    type(QStringLiteral("см. https://example.org/a"));
    wait(400ms);
    EXPECT_TRUE(server.asked.isEmpty());
    wait(100ms);
    ASSERT_EQ(server.asked, QStringList{QStringLiteral("https://example.org/a")});
    server.answer(0, QStringLiteral("Пример"));
    EXPECT_FALSE(draft->loading());
    EXPECT_EQ(draft->title(), QStringLiteral("Пример"));
    type(QStringLiteral("см. https://example.org/a и дальше"));
    wait(1s);
    EXPECT_EQ(server.asked.size(), 1);
    // A second link never previews while the first stays.
    type(QStringLiteral("см. https://example.org/a и https://other.org"));
    wait(1s);
    EXPECT_EQ(server.asked.size(), 1);
    // Removing the link removes the strip at once.
    type(QStringLiteral("без ссылок"));
    EXPECT_FALSE(draft->shown());
}

// The card arrives at 0.5 s on the fake clock. It is 299 s old at the first return to the link and
// exactly 300 s old at the second, which already counts as too old.
TEST_F(LinkPreview, ACachedCardShowsAtOnceUntilItTurnsThreeHundredSecondsOld)
{
    make();
    type(QStringLiteral("https://example.org"));
    wait(500ms);
    server.answer(0, QStringLiteral("Пример"));
    type(QStringLiteral("ничего"));
    wait(299s);
    type(QStringLiteral("https://example.org"));
    EXPECT_TRUE(draft->hasCard());
    EXPECT_FALSE(draft->loading());
    EXPECT_EQ(server.asked.size(), 1);
    type(QStringLiteral("ничего"));
    wait(1s);
    type(QStringLiteral("https://example.org"));
    EXPECT_FALSE(draft->hasCard());
    EXPECT_TRUE(draft->loading());
    // A link whose card went stale goes through the same 500 ms pause as a new one.
    wait(500ms);
    EXPECT_EQ(server.asked.size(), 2);
}

// Nothing is typed after the answer, so the second question can only come from the card's age:
// none at 299 s, one at 300 s.
TEST_F(LinkPreview, AShownCardIsAskedAgainEveryThreeHundredSeconds)
{
    make();
    type(QStringLiteral("https://example.org"));
    wait(500ms);
    server.answer(0, QStringLiteral("Пример"));
    wait(299s);
    EXPECT_EQ(server.asked.size(), 1);
    wait(1s);
    EXPECT_EQ(server.asked.size(), 2);
    // While that request runs, a recheck asks nothing more.
    clock.advance(1s);
    draft->recheck();
    drainEventLoop();
    EXPECT_EQ(server.asked.size(), 2);
    // Two questions were asked in all, but the first is answered, so one remains in flight.
    EXPECT_EQ(draft->inFlight(QStringLiteral("https://example.org")), 1);
}

// Neither an edit after the link nor 600 s, twice the refresh interval, asks again: "no preview"
// is remembered as an answer.
TEST_F(LinkPreview, AnAnswerWithoutAPreviewIsNotRetried)
{
    make();
    type(QStringLiteral("https://example.org"));
    wait(500ms);
    server.answerNothing(0);
    EXPECT_FALSE(draft->shown());
    type(QStringLiteral("https://example.org и ещё"));
    wait(600s);
    EXPECT_EQ(server.asked.size(), 1);
}

// The second link is still in its pause when the first one's answer arrives. The answer must be
// matched to the link it was asked for, or the strip would show example.org's card under
// other.org.
TEST_F(LinkPreview, AnAnswerForAReplacedLinkOnlyFillsTheCache)
{
    make();
    type(QStringLiteral("https://example.org"));
    wait(500ms);
    type(QStringLiteral("https://other.org"));
    server.answer(0, QStringLiteral("Пример"));
    EXPECT_FALSE(draft->hasCard());
    EXPECT_TRUE(draft->loading());
    type(QStringLiteral("https://example.org"));
    EXPECT_TRUE(draft->hasCard()); // from the cache, without asking
    EXPECT_EQ(server.asked.size(), 1);
}

// A dismissal is kept by link, so it survives edits around the link. The set taken out can be
// given back later, even after the text was cleared, and it hides the preview again when the link
// returns.
TEST_F(LinkPreview, DismissedIsSuppressedTakenBySendAndRestoredAfterARefusal)
{
    make();
    type(QStringLiteral("https://example.org"));
    wait(500ms);
    server.answer(0, QStringLiteral("Пример"));
    draft->dismiss();
    EXPECT_FALSE(draft->shown());
    EXPECT_TRUE(draft->suppressed());
    // Typed again, a dismissed link still shows nothing.
    type(QStringLiteral("https://example.org "));
    EXPECT_FALSE(draft->shown());
    const QSet<QString> taken = draft->takeDismissed();
    EXPECT_EQ(taken, QSet<QString>{QStringLiteral("https://example.org")});
    text.clear();
    draft->restoreDismissed(taken);
    type(QStringLiteral("https://example.org"));
    EXPECT_TRUE(draft->suppressed());
    EXPECT_FALSE(draft->shown());
}

TEST_F(LinkPreview, PicturesLoadOnlyFromHttpAddressesWithAHost)
{
    make();
    type(QStringLiteral("https://example.org"));
    wait(500ms);
    struct Case {
        const char *url;
        const char *shown;
    };
    // The scheme alone does not decide: the last address is https but has no host, so it is
    // refused like the file and qrc ones. A refused address reads as an empty string.
    const Case cases[] = {
        {"https://img.example.org/a.png", "https://img.example.org/a.png"},
        {"file:///etc/passwd", ""},
        {"qrc:/icons/a.png", ""},
        {"https:///nohost.png", ""},
    };
    LinkPreviewMetadata card;
    card.url = QUrl(QStringLiteral("https://example.org"));
    card.title = QStringLiteral("Пример");
    card.image = LinkPreviewImage{QString(), 10, 10};
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        card.image->url = QString::fromLatin1(c.url);
        if (index > 0) {
            type(QStringLiteral("https://example.org/%1").arg(index));
            wait(500ms);
        }
        server.pending.at(index)->complete(std::optional<LinkPreviewMetadata>(card));
        drainEventLoop();
        EXPECT_EQ(draft->imageUrl(), QString::fromLatin1(c.shown));
        ++index;
    }
}

} // namespace
} // namespace quillora::test
