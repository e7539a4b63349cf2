#pragma once
// Renders a QML view offscreen for a test and fails on any QML warning or error.
//
//     RenderHarness harness;
//     FakeChatList model;
//     const RenderResult result = harness.render(
//         QStringLiteral("qrc:/Quillora/qml/ChatList.qml"),
//         {.contextProperties = {{"chats", QVariant::fromValue<QObject *>(&model)}},
//          .initialProperties = {{"compact", true}}});
//     ASSERT_TRUE(result.ok()) << result.report();
//     EXPECT_EQ(result.pixel(10, 10), 0xF7F8FA);
//
// The source is a URL ("qrc:/Quillora/qml/...", "file:...") or a file path. The engine imports
// from "qrc:/", where the application's `Quillora` module lives; the test binary must link the
// `app` library. While loading and drawing, every warning reaching Qt's message handler and every
// error the engine reports is collected (and, by default, fails the running test). The root is
// shown in a window of its own when it is an Item (sized from `size`, else its own size, else
// 800x600), one frame is drawn and read back, and the image is saved as PNG in the screenshot
// folder ($QUILLORA_SCREENSHOT_DIR, else ./screenshots) under `screenshotName`, by default
// "<Suite>.<Test>.png".

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QQmlEngine;
class QQuickItem;

namespace quillora::test {

struct RenderOptions {
    std::optional<QSize> size;
    // Fixture objects and values, visible to the view by name.
    QList<std::pair<QString, QVariant>> contextProperties;
    // Properties of the root object, set before its bindings first run.
    QVariantMap initialProperties;
    QString screenshotName;
    // Adds a GTest failure listing the collected messages when there are any.
    bool failOnMessages = true;
    // For an Item root: runs once it is in its window, before the frame is drawn.
    std::function<void(QQuickItem &root)> prepare;
    // For an Item root: runs after the frame is read back, while the view still exists.
    std::function<void(QQuickItem &root)> inspect;
};

struct RenderResult {
    QImage image;
    QStringList messages;     // QML warnings and errors; empty when the view is clean
    QString screenshotPath;   // empty when nothing was saved

    bool ok() const { return messages.isEmpty() && !image.isNull(); }
    QString report() const;
    // The RGB value (no alpha) at a logical position.
    unsigned pixel(int x, int y) const;
};

class RenderHarness {
public:
    RenderHarness();
    ~RenderHarness();
    RenderHarness(const RenderHarness &) = delete;
    RenderHarness &operator=(const RenderHarness &) = delete;

    QQmlEngine &engine();
    RenderResult render(const QString &source, const RenderOptions &options = {});

private:
    std::unique_ptr<QQmlEngine> m_engine;
};

// The folder render tests write their pictures to (created when missing).
QString screenshotDirectory();

} // namespace quillora::test
