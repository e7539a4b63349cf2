// The window's page stack: pushes reach the view in order, a push completes when its page is
// taken off (one at a time, all at once, or because the view could not make it), and the
// scripted fake behaves the same.

#include "event_loop.h"
#include "fake_page_stack.h"
#include "ui/kit/page_stack_host.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// One string becomes the address, the title and the key, so a push can be recognised by any of
// them. Keys must be Latin-1, or the conversions would garble them.
PageRequest page(const char *key)
{
    PageRequest request;
    request.source = QUrl(QStringLiteral("qrc:/pages/%1.qml").arg(QLatin1String(key)));
    request.properties.insert(QStringLiteral("title"), QString::fromLatin1(key));
    request.key = QString::fromLatin1(key);
    return request;
}

// Counts the pushes that completed, and those that failed.
struct Outcomes {
    // Grows when a push returns normally, which includes the host going away.
    int popped = 0;
    int failed = 0;
};

// The request is taken by value because the coroutine outlives the temporary passed in. The stack
// and the outcomes are references, so the outcomes must live until the task ends.
QCoro::Task<> awaitPush(PageStack &stack, PageRequest request, Outcomes &outcomes)
{
    try {
        co_await stack.push(std::move(request));
        ++outcomes.popped;
    } catch (const PageStackException &) {
        ++outcomes.failed;
    }
}

} // namespace

TEST(PageStackHost, PushesCompleteWhenTheirPagesAreTakenOff)
{
    PageStackHost host;
    QSignalSpy pushes(&host, &PageStackHost::pushRequested);
    QSignalSpy pops(&host, &PageStackHost::popRequested);
    Outcomes outcomes;
    auto first = awaitPush(host, page("first"), outcomes);
    auto second = awaitPush(host, page("second"), outcomes);
    auto third = awaitPush(host, page("third"), outcomes);
    // No draining is needed first: a QCoro task starts running at the call, so each push has
    // already been announced.
    ASSERT_EQ(pushes.count(), 3);
    // Argument 3 of the signal is the key and argument 2 the property map.
    EXPECT_EQ(pushes.at(1).at(3).toString(), QStringLiteral("second"));
    EXPECT_EQ(pushes.at(1).at(2).toMap().value(QStringLiteral("title")), QStringLiteral("second"));
    EXPECT_EQ(host.depth(), 3);

    EXPECT_TRUE(host.pop());
    // The waiting coroutine may resume through the event loop, so the counts are read after a
    // drain.
    test::drain();
    EXPECT_EQ(outcomes.popped, 1);
    // The argument is how many pages to take off. Taking the record out leaves the spy empty for
    // the next check.
    EXPECT_EQ(pops.takeFirst().at(0).toInt(), 1);

    host.popToFirst();
    test::drain();
    EXPECT_EQ(outcomes.popped, 3);
    // Both remaining pages go in one signal carrying 2, and popped rises from 1 to 3.
    EXPECT_EQ(pops.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(host.depth(), 0);
    EXPECT_FALSE(host.pop());
    host.popToFirst();
    // On an empty stack neither call announces anything.
    EXPECT_TRUE(pops.isEmpty());
}

TEST(PageStackHost, APageTheViewCouldNotMakeFailsItsPush)
{
    PageStackHost host;
    Outcomes outcomes;
    // Sender and receiver share a thread, so the connection is direct and failed runs during the
    // signal itself, before the push has had a chance to wait.
    QObject::connect(&host, &PageStackHost::pushRequested, &host,
                     [&](int id) { host.failed(id); });
    auto pushing = awaitPush(host, page("broken"), outcomes);
    test::drain();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(host.depth(), 0);
}

TEST(PageStackHost, PushesStillWaitingWhenTheHostGoesComplete)
{
    Outcomes outcomes;
    auto host = std::make_unique<PageStackHost>();
    auto pushing = awaitPush(*host, page("left"), outcomes);
    // The coroutine's reference to the stack dangles from here on, so awaitPush must not touch it
    // after its co_await.
    host.reset();
    test::drain();
    EXPECT_EQ(outcomes.popped, 1);
}

TEST(FakePageStack, RecordsPushesAndCompletesThemOnPop)
{
    test::FakePageStack stack;
    Outcomes outcomes;
    auto first = awaitPush(stack, page("a"), outcomes);
    auto second = awaitPush(stack, page("b"), outcomes);
    EXPECT_EQ(stack.openKeys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    stack.pop();
    test::drain();
    EXPECT_EQ(outcomes.popped, 1);
    EXPECT_EQ(stack.openKeys(), QStringList{QStringLiteral("a")});
    // Affects one push: "c" fails while "a" stays open beneath it.
    stack.failNextPush();
    auto third = awaitPush(stack, page("c"), outcomes);
    test::drain();
    EXPECT_EQ(outcomes.failed, 1);
    stack.popToFirst();
    test::drain();
    EXPECT_EQ(outcomes.popped, 2);
    // The record keeps the failed push as well as the two that completed.
    EXPECT_EQ(stack.pushed().size(), 3);
}
