#pragma once
// Makes the rows of the next screens ahead, once, right after the transcript's first frame that
// draws rows: while the chat is idle, the list's cache buffer is widened to `screens` viewports
// so the list incubates those rows asynchronously, a few milliseconds at a time between frames
// through its window's incubation controller; once the engine has nothing left to incubate, the
// buffer goes back to what it was and the rows beyond it wait, hidden, in the list's reuse pools
// of their families. The first scroll then takes each row it needs from a pool instead of
// making it, so no frame of it pays for a new row's bubble.
//
// Nothing starts before that first frame (opening a chat costs the same), nor without an
// incubation controller, where asynchronous rows would never be finished.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace quillora {

class TimelineRowsAhead : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The transcript's ListView.
    Q_PROPERTY(QQuickItem *list READ list WRITE setList NOTIFY listChanged)
    // How many viewports of rows beyond the cache buffer are made ahead.
    Q_PROPERTY(double screens MEMBER m_screens NOTIFY screensChanged)
    // Whether the rows are being made (the buffer is widened).
    Q_PROPERTY(bool making READ making NOTIFY makingChanged)
public:
    explicit TimelineRowsAhead(QObject *parent = nullptr);
    ~TimelineRowsAhead() override;

    QQuickItem *list() const { return m_list; }
    void setList(QQuickItem *list);
    bool making() const { return m_making; }

signals:
    void listChanged();
    void screensChanged();
    void makingChanged();

private slots:
    void rearm();

private:
    void arm();
    void disarm();
    void frameDrawn();
    void begin();
    bool allMade() const;
    void check();
    void finish();

    QPointer<QQuickItem> m_list;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    QTimer m_poll;
    double m_screens = 2;
    int m_normalBuffer = 0;
    int m_quietChecks = 0;
    int m_checks = 0;
    bool m_making = false;
    bool m_done = false;
};

} // namespace quillora
