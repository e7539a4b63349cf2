#pragma once
// The pinned bar under the conversation header: the chat's pins one at a time, starting at the
// newest. A tap opens the pin shown and moves on to the next older one, wrapping from the oldest
// to the newest; the optional unpin button unpins the pin shown. When the pin shown goes away
// the bar falls back to the newest pin without a step. The ticks at its left show where the pin
// shown stands: min(count, 5) segments, the active one index × 4 ÷ (count − 1) beyond five.

#include "features/messages/domain/pinned_message.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace quillora {

// The number of tick segments and the lit one for the pin at `index` of `count` pins; one
// solid segment (lit) below two pins.
int pinnedTickSegments(int count);
int pinnedActiveSegment(int count, int index);

class PinnedBarModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(int segments READ segments NOTIFY changed)
    Q_PROPERTY(int activeSegment READ activeSegment NOTIFY changed)
    Q_PROPERTY(bool canUnpin READ canUnpin NOTIFY changed)
    // What a screen reader calls the bar: its two lines.
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
public:
    using Action = std::function<void(const PinnedMessage &pin)>;

    explicit PinnedBarModel(QObject *parent = nullptr) : QObject(parent) {}

    // The pins as TimelineStore::pins gives them (ascending), the open action and the optional
    // unpin action; the pin shown is kept across calls.
    void setPins(QList<PinnedMessage> pins);
    void setActions(Action onOpen, Action onUnpin);

    bool shown() const { return !m_pins.isEmpty(); }
    int count() const { return int(m_pins.size()); }
    // The position of the pin shown: the one held, else the last (newest).
    int index() const;
    std::optional<PinnedMessage> current() const;
    QString title() const;
    QString preview() const;
    int segments() const { return pinnedTickSegments(count()); }
    int activeSegment() const { return pinnedActiveSegment(count(), index()); }
    bool canUnpin() const { return bool(m_onUnpin); }
    QString accessibleName() const;

    // A tap on the bar: opens the pin shown, then shows the next older one.
    Q_INVOKABLE void step();
    Q_INVOKABLE void unpin();

signals:
    void changed();

private:
    QList<PinnedMessage> m_pins;
    std::optional<QString> m_shownId;
    Action m_onOpen;
    Action m_onUnpin;
};

} // namespace quillora
