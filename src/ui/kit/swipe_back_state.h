#pragma once
// The page of a narrow window that lies over another page (SwipeBack.qml): it slides in when
// shown, follows a horizontal touch or pen drag to the right, and goes back when let go far
// enough or fast enough. This object holds the rules and the positions; the QML view runs the
// two animations (`enter` over 320 ms, `settle` over 180 ms, both linear from 0 to 1) when asked
// and feeds their values back.
//
// A SwipeBackController lets the page's owner open or close the page from outside.

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace quillora {

class SwipeBackState;

inline constexpr int kSwipeSettleMs = 180;
inline constexpr int kSwipeEnterMs = 320;

// Whether a drag let go at `offset` px with `velocity` px/s (positive to the right) goes back
// on a window `width` px wide: past 30 % of the width, or a fling faster than 700 px/s after
// more than 24 px.
bool swipeGoesBack(double offset, double velocity, double width);

class SwipeBackController : public QObject {
    Q_OBJECT
public:
    explicit SwipeBackController(QObject *parent = nullptr);

    // Restarts the attached page's slide-in; nothing without a page.
    Q_INVOKABLE void open();
    // Slides the attached page out, then it goes back; nothing without a page.
    Q_INVOKABLE void close();

    SwipeBackState *page() const { return m_page; }
    void attach(SwipeBackState *page) { m_page = page; }
    // Forgets `page` when it is the one attached.
    void detach(SwipeBackState *page);

private:
    QPointer<SwipeBackState> m_page;
};

class SwipeBackState : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillora::SwipeBackController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double enter READ enter WRITE setEnter NOTIFY changed)
    Q_PROPERTY(double settle READ settle WRITE setSettle NOTIFY changed)
    Q_PROPERTY(double dragOffset READ dragOffset NOTIFY changed)
    Q_PROPERTY(bool closing READ closing NOTIFY changed)
    Q_PROPERTY(double pageX READ pageX NOTIFY changed)
    Q_PROPERTY(double backgroundX READ backgroundX NOTIFY changed)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity NOTIFY changed)
    // The one shadow along the page's left edge (0x33000000, offset (-3, 0), blur 12).
    Q_PROPERTY(QVariantList pageShadows READ pageShadows CONSTANT)
public:
    explicit SwipeBackState(QObject *parent = nullptr);
    ~SwipeBackState() override;

    SwipeBackController *controller() const { return m_controller; }
    void setController(SwipeBackController *controller);

    // W: the window's width.
    double width() const { return m_width; }
    void setWidth(double width);
    double enter() const { return m_enter; }
    // A tick of the enter animation.
    void setEnter(double value);
    double settle() const { return m_settle; }
    // A tick of the settle animation (_follow).
    void setSettle(double value);

    double dragOffset() const { return m_dragOffset; }
    bool closing() const { return m_closing; }
    // How far the page is moved right, and where and how visible the page beneath is.
    double pageX() const;
    double backgroundX() const;
    double backgroundOpacity() const;
    QVariantList pageShadows() const;

    // The first showing: slides the page in from the right, once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void dragUpdate(double dx);
    Q_INVOKABLE void dragEnd(double velocity);
    Q_INVOKABLE void dragCancel();
    // _close: slides the page out, unless it is already on its way out.
    Q_INVOKABLE void close();
    // _open: slides the page in again.
    Q_INVOKABLE void open();
    // The settle animation completed (_arrived).
    Q_INVOKABLE void settleArrived();

signals:
    void changed();
    void controllerChanged();
    void enterRequested();      // run `enter` from 0
    void settleRequested();     // run `settle` from 0
    void settleStopRequested(); // stop `settle` where it is
    void back();                // the page is to be removed

private:
    void slideTo(bool closing, double target);

    QPointer<SwipeBackController> m_controller;
    double m_width = 0;
    double m_enter = 1;
    double m_settle = 0;
    double m_dragOffset = 0;
    double m_settleFrom = 0;
    double m_settleTo = 0;
    bool m_closing = false;
    bool m_entered = false;
};

} // namespace quillora
