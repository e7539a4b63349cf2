#pragma once
// The one shared motion of the glass borders (QML singleton `GlassMotion`): an offset that moves
// the dark theme's border gradient, and a count of the glass surfaces using it. No input source
// is attached in this application, so the offset stays zero; when the last surface goes the
// offset is reset (announced only when it was not already zero).

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace quillora {

class GlassMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QPointF offset READ offset NOTIFY changed)
    Q_PROPERTY(int users READ users NOTIFY usersChanged)
public:
    // No default constructor: QML must make the engine's instance through create().
    explicit GlassMotion(QObject *parent);

    static GlassMotion *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static GlassMotion *forEngine(QQmlEngine &engine);

    QPointF offset() const { return m_offset; }
    int users() const { return m_users; }

    Q_INVOKABLE void acquire();
    Q_INVOKABLE void release();

    // An input source that moves the offset; `cancel` ends its subscription.
    void attachInput(std::function<void()> cancel) { m_cancelInput = std::move(cancel); }
    void setOffset(QPointF offset);

signals:
    void changed();
    void usersChanged();

private:
    QPointF m_offset;
    int m_users = 0;
    std::function<void()> m_cancelInput;
};

} // namespace quillora
