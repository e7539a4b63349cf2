#pragma once
// The timeline list's viewport as the scrolling rules read it (TimelineViewport) over the
// frame's bottom-to-top ListView. The list counts `contentY` from its origin downwards; here
// offset 0 is the newest edge (the list scrolled to its bottom) and the maximum extent is the
// top of the history, so the conversion lives in this one place. It hands itself to the
// conversation while both are set, and passes the list's scrolls and the person's own
// movements (drag, flick, wheel) on.

#include "features/conversation/presentation/navigation/timeline_viewport.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPropertyAnimation;

namespace quillora {

class ConversationViewModel;

class TimelineViewportAdapter : public QObject, public TimelineViewport {
    Q_OBJECT
    QML_ELEMENT
    // The ListView (a Flickable).
    Q_PROPERTY(QQuickItem *list READ list WRITE setList NOTIFY changed)
    Q_PROPERTY(quillora::ConversationViewModel *conversation READ conversation WRITE
                   setConversation NOTIFY changed)
    // The offset from the newest edge, for QML and tests.
    Q_PROPERTY(double offsetFromNewest READ offset NOTIFY scrolled)
public:
    explicit TimelineViewportAdapter(QObject *parent = nullptr);
    ~TimelineViewportAdapter() override;

    QQuickItem *list() const { return m_list; }
    void setList(QQuickItem *list);
    ConversationViewModel *conversation() const { return m_conversation; }
    void setConversation(ConversationViewModel *conversation);

    bool hasPosition() const override;
    double offset() const override;
    double minExtent() const override { return 0; }
    double maxExtent() const override;
    double viewportHeight() const override;
    bool isRowBuilt(int row) const override;
    std::optional<int> newestBuiltRow() const override;
    Q_INVOKABLE void jumpTo(double offset) override;
    void animateTo(double offset, std::chrono::milliseconds duration) override;
    QCoro::Task<> nextFrame() override;
    QCoro::Task<> ensureVisibleCentred(int row) override;

public slots:
    // The list's content moved; the person started moving it.
    void listScrolled();
    void userMoved();

signals:
    void changed();
    void scrolled();

private:
    void bind();
    void unbind();
    double number(const char *name) const;
    // contentY at the newest edge and at the top of the history.
    double newestContentY() const;
    // contentY with the newest row at the bottom of the view, whether or not the history
    // fills the view.
    double newestEdgeContentY() const;
    double oldestContentY() const;
    QQuickItem *itemAt(int row) const;
    QCoro::Task<> animateContentY(double to, std::chrono::milliseconds duration);

    QPointer<QQuickItem> m_list;
    QPointer<ConversationViewModel> m_conversation;
    ConversationViewModel *m_bound = nullptr;
    QPointer<QPropertyAnimation> m_animation;
    // Counts the list's moves (jumps, animations, the person's own), so a finished animation
    // knows whether it may still settle the list.
    quint64 m_moves = 0;
};

} // namespace quillora
