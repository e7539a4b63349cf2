#pragma once
// Makes rows ahead while the transcript is idle, so a scroll takes each row it needs from the
// list's reuse pool of its family instead of making a bubble in a frame.
//
// Right after the transcript's first frame that draws rows, and again whenever the list has
// rested a moment after a move, the families of the rows around the view (up to `reach` rows
// either side) are read from the model's `family` role. Each family there that the list has not
// made a row of yet is a target: its nearest row. The list's cache buffer is then widened, a
// viewport at a time, until those rows are made (or a bound is met); the list incubates them
// asynchronously, a few milliseconds at a time between frames, through its window's incubation
// controller. Once the engine has nothing left to incubate, the buffer goes back to what it was
// and the rows beyond it wait, hidden, in the pools of their families. The list never empties a
// pool during a scroll, so a family made once stays served until the model is replaced.
//
// The first time, at least `screens` viewports are made, so a scroll's first screens find
// every row of the common families ready too. Nothing starts before that first frame (opening a
// chat costs the same), nor without an incubation controller, where asynchronous rows would
// never be finished; and a move of the content ends a round at once, so no scroll frame pays
// for it.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;
class QQuickWindow;

namespace quillora {

class TimelineRowsAhead : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The transcript's ListView.
    Q_PROPERTY(QQuickItem *list READ list WRITE setList NOTIFY listChanged)
    // How many viewports of rows beyond the cache buffer the first round makes at least.
    Q_PROPERTY(double screens MEMBER m_screens NOTIFY screensChanged)
    // How many rows either side of the made ones are looked at for families not made yet.
    Q_PROPERTY(int reach MEMBER m_reach NOTIFY reachChanged)
    // Whether rows are being made (the buffer is widened).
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
    void reachChanged();
    void makingChanged();

private slots:
    void rearm();
    void forgetMade();
    void contentMoved();
    void rowsArrived();

private:
    struct Span {
        int first = -1;
        int last = -1;
    };

    void arm();
    void disarm();
    void frameDrawn();
    void begin();
    void rested();
    bool start(double leastScreens);
    QAbstractItemModel *model() const;
    int familyOf(int row) const;
    QQuickItem *rowItem(int row) const;
    Span madeSpan() const;
    void noteMade(Span made);
    QList<int> missingTargets(Span made) const;
    bool incubating() const;
    void check();
    void finish();

    QPointer<QQuickItem> m_list;
    QPointer<QQuickWindow> m_window;
    QPointer<QAbstractItemModel> m_model;
    QMetaObject::Connection m_frames;
    QTimer m_poll;
    QTimer m_rest;
    QSet<int> m_madeFamilies;
    QList<int> m_targets;
    double m_screens = 2;
    int m_reach = 80;
    int m_familyRole = -1;
    int m_normalBuffer = 0;
    int m_widest = 0;
    int m_quietChecks = 0;
    int m_checks = 0;
    bool m_making = false;
    bool m_firstDone = false;
};

} // namespace quillora
