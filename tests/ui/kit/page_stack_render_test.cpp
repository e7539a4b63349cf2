// The page stack on screen: a pushed page lies over the route's page, and Escape or the
// mouse's back button takes it off again, completing its push.

#include "core/async/spawn.h"
#include "event_loop.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "ui/kit/page_stack_host.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// Titles are not Latin, hence UTF-8. The key is the same for every push, and pages sharing it can
// still lie on the stack together.
PageRequest pushedPage(const char *title)
{
    PageRequest request;
    request.source = QUrl::fromLocalFile(fixture("PushedPage.qml"));
    request.properties.insert(QStringLiteral("title"), QString::fromUtf8(title));
    request.key = QStringLiteral("pushed-page");
    return request;
}

// The request is copied into the coroutine, while the host and the counter are references that
// must outlive it. A push that fails throws past the increment, so popped counts completed pushes
// alone.
QCoro::Task<> pushAndCount(PageStackHost &host, PageRequest request, int &popped)
{
    co_await host.push(std::move(request));
    ++popped;
}

// Events are sent straight to the window and handled before sendEvent returns, so they can live on
// the stack. The press lists the back button as held; the release lists none, as the state after
// it.
void clickBack(QQuickWindow &window)
{
    const QPointF at(200, 150);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, window.mapToGlobal(at), Qt::BackButton,
                      Qt::BackButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, window.mapToGlobal(at),
                        Qt::BackButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
}

} // namespace

TEST(PageStackRender, APushedPageLiesOverTheRouteUntilTheWindowGoesBack)
{
    // The test runs under one renderer and is skipped when OpenGL is in use.
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    PageStackHost host;
    int popped = 0;
    const RenderResult result = harness.render(
        fixture("PageStackFixture.qml"),
        {.size = QSize(400, 300),
         .contextProperties = {{QStringLiteral("pagesHost"), QVariant::fromValue<QObject *>(&host)}},
         .screenshotName = QStringLiteral("PageStack.pushed.png"),
         .prepare = [&](QQuickItem &) {
             spawn(pushAndCount(host, pushedPage("Страница"), popped));
             // Gives the view time to create the page before it is inspected.
             drainEventLoop();
         },
         .inspect = [&](QQuickItem &root) {
             QQuickItem *view = findItem(root, "stack");
             // ASSERT_TRUE leaves just this lambda, not the whole test, so the lines after the
             // render still run.
             ASSERT_TRUE(view);
             // The view counts the route's page as well, so one push gives 2. The host counts
             // pushed pages only, which is why the two depths differ by one below.
             EXPECT_EQ(view->property("depth").toInt(), 2);
             QQuickItem *page = findItem(root, "pushed-page");
             ASSERT_TRUE(page);
             // The page covers the whole 400 by 300 window, leaving nothing of the route's page
             // uncovered.
             EXPECT_EQ(sceneRect(page), QRectF(0, 0, 400, 300));

             // Escape takes the page off and completes its push.
             view->forceActiveFocus();
             // Key events go to the item with active focus, so the view has to take it first.
             QTest::keyClick(root.window(), Qt::Key_Escape);
             drainEventLoop();
             EXPECT_EQ(view->property("depth").toInt(), 1);
             EXPECT_EQ(host.depth(), 0);
             EXPECT_EQ(popped, 1);
             // With no page pushed, Escape is left to others.
             QTest::keyClick(root.window(), Qt::Key_Escape);
             // The route's own page is not removed, so the depth stays at 1.
             EXPECT_EQ(view->property("depth").toInt(), 1);

             // The mouse's back button does the same.
             spawn(pushAndCount(host, pushedPage("Ещё"), popped));
             drainEventLoop();
             EXPECT_EQ(view->property("depth").toInt(), 2);
             clickBack(*root.window());
             drainEventLoop();
             EXPECT_EQ(view->property("depth").toInt(), 1);
             // One completion from Escape and one from the back button.
             EXPECT_EQ(popped, 2);

             // Two pages taken off at once.
             spawn(pushAndCount(host, pushedPage("Один"), popped));
             spawn(pushAndCount(host, pushedPage("Два"), popped));
             drainEventLoop();
             // The route's page and two pushed ones.
             EXPECT_EQ(view->property("depth").toInt(), 3);
             // A single call must complete both waiting pushes, taking popped from 2 to 4.
             host.popToFirst();
             drainEventLoop();
             EXPECT_EQ(view->property("depth").toInt(), 1);
             EXPECT_EQ(popped, 4);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}
