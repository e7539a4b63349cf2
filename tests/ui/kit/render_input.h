#pragma once
// Input and overlay helpers for render tests that drive a view after its first frame: keys,
// mouse presses and hover, the centre of an item, settled overlays, and the engine's overlay
// service installed for one test.

#include "fake_clock.h"
#include "render_harness.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/ui_kit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace quillora::test {

inline void sendKey(QQuickWindow &window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&window, &release);
}

inline void mouse(QQuickWindow &window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

// Through the platform's input path, so the pointer's position is also the one the window
// delivers hover from again at its next frame. A hidden window takes no hover.
inline void hover(QQuickWindow &window, QPointF at)
{
    QTest::mouseMove(&window, at.toPoint());
}

// Lays out every positioner now, so positions are final before the first frame.
inline void polishAll(QQuickItem &item)
{
    item.ensurePolished();
    for (QQuickItem *child : item.childItems())
        polishAll(*child);
}

inline QPointF centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// Overlays appear without their transitions, so one frame shows them settled.
inline void stillOverlays(QQuickItem &root)
{
    for (QQuickItem *child : root.childItems()) {
        if (child->property("animated").isValid())
            child->setProperty("animated", false);
    }
}

// The engine's overlay service for one test, removed again at its end.
class InstalledOverlays {
public:
    explicit InstalledOverlays(RenderHarness &harness) : m_harness(harness), host(clock)
    {
        UiKit::forEngine(harness.engine())->setOverlays(&host);
    }
    ~InstalledOverlays() { UiKit::forEngine(m_harness.engine())->setOverlays(nullptr); }

private:
    RenderHarness &m_harness;

public:
    FakeClock clock;
    OverlayHost host;
};

} // namespace quillora::test
