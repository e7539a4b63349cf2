#include "app/window_screenshot.h"

#include <QPointer>

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

namespace quillora {

void saveFirstFrame(QQuickWindow &window, const QString &file)
{
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, file] {
        // Let the first animations settle and a few more frames complete before reading back
        // (longer when asked, so a demo run can sign in and load first).
        bool set = false;
        const int delay = qEnvironmentVariableIntValue("QUILLORA_SCREENSHOT_DELAY_MS", &set);
        QTimer::singleShot(set && delay > 0 ? delay : 600, &window, [&window, file] {
            const bool saved = window.grabWindow().save(file);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }, Qt::SingleShotConnection);
}

namespace {

// A visible loader still making its item, or a visible image still reading its picture (both
// say so with status 2, "Loading").
bool stillLoading(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    if ((item->inherits("QQuickLoader") || item->inherits("QQuickImageBase"))
        && item->property("status").toInt() == 2)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), stillLoading);
}

} // namespace

void whenDrawn(QQuickWindow &window, std::function<void()> drawn)
{
    // Each frame swapped is checked; a frame that shows no loading is followed by one more, so
    // the picture holds what was polished after the bindings last changed.
    struct Wait {
        std::function<void()> drawn;
        bool settled = false;
        bool finished = false;
        QMetaObject::Connection frames;
    };
    auto wait = std::make_shared<Wait>();
    wait->drawn = std::move(drawn);
    QPointer<QQuickWindow> target(&window);
    auto check = [wait, target] {
        if (wait->finished || !target)
            return;
        if (stillLoading(target->contentItem())) {
            wait->settled = false;
            target->update();
            return;
        }
        if (!wait->settled) {
            wait->settled = true;
            target->update();
            return;
        }
        wait->finished = true;
        QObject::disconnect(wait->frames);
        wait->drawn();
    };
    // frameSwapped may come from the render thread: the context object queues it.
    wait->frames = QObject::connect(&window, &QQuickWindow::frameSwapped, &window,
                                    [check] { QTimer::singleShot(0, check); });
    // A scene that does not change draws no frame of its own: ask for one.
    window.update();
}

void saveFrameAndQuit(QQuickWindow &window, const QString &file)
{
    const bool saved = window.grabWindow().save(file);
    QCoreApplication::exit(saved ? 0 : 1);
}

namespace {

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// A chat row of the list is laid out and visible (the list's header and footer are not rows).
bool showsChatRow(const QQuickItem &list)
{
    if (!list.isVisible())
        return false;
    const auto *content = list.property("contentItem").value<QQuickItem *>();
    if (!content)
        return false;
    const QList<QQuickItem *> children = content->childItems();
    return std::any_of(children.begin(), children.end(), [](const QQuickItem *row) {
        return row->isVisible() && row->height() > 0
               && row->property("rowType").toString() == QLatin1String("chat");
    });
}

// "rows-frame <ms>" when the first frame showing a chat row of the chat list is swapped: what a
// returning start waits for.
void reportRowsFrame(QQuickWindow &window)
{
    struct Rows {
        QPointer<QQuickItem> list;
        bool synchronised = false;
        bool reported = false;
    };
    auto rows = std::make_shared<Rows>();
    // The UI thread waits while the render thread synchronises, so the items hold still.
    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &window,
        [&window, rows] {
            if (rows->synchronised)
                return;
            if (!rows->list)
                rows->list = findItem(window.contentItem(), QStringLiteral("chat-list-scroll"));
            rows->synchronised = rows->list && showsChatRow(*rows->list);
        },
        Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [rows] {
            if (!rows->synchronised || std::exchange(rows->reported, true))
                return;
            std::fprintf(stderr, "rows-frame %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        },
        Qt::DirectConnection);
}

} // namespace

void reportFrames(QQuickWindow &window)
{
    reportRowsFrame(window);

    // Times are taken on the thread that swaps, as the frame goes to the window system: the UI
    // thread may be busy making the next page by then.
    const auto now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [now] { std::fprintf(stderr, "first-frame %lld\n", static_cast<long long>(now())); },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));

    auto *routePage = window.findChild<QQuickItem *>(QStringLiteral("route-page"));
    if (!routePage)
        return;
    // A page made on the UI thread is in the first frame synchronised after it (the UI thread
    // waits while the render thread synchronises), and on screen when that frame swaps. Both
    // signals come on the render thread, one after the other.
    struct Pages {
        const QObject *shown = nullptr;
        QString synchronised;
    };
    auto pages = std::make_shared<Pages>();
    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &window,
        [routePage, pages] {
            const auto *item = routePage->property("item").value<QObject *>();
            if (!item || item == pages->shown)
                return;
            pages->shown = item;
            pages->synchronised = routePage->property("source").toUrl().toString();
        },
        Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [pages, now] {
            if (pages->synchronised.isEmpty())
                return;
            std::fprintf(stderr, "page-frame %lld %s\n", static_cast<long long>(now()),
                         qPrintable(std::exchange(pages->synchronised, {})));
        },
        Qt::DirectConnection);
}

void afterFirstFrame(QQuickWindow &window, std::function<void()> work)
{
    // frameSwapped may come from the render thread: the context object queues it.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&window, work = std::move(work)] { QTimer::singleShot(0, &window, work); },
        Qt::SingleShotConnection);
}

} // namespace quillora
