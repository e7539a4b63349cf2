#pragma once
// The preview of the first link of a text being written: it waits for a pause in typing, asks
// the server, keeps answers for a while and asks again when they go stale while the link stays
// first, and remembers the links whose preview the person removed, so the message goes out with
// its preview suppressed. One per conversation view, over the chat's text.

#include "core/time/clock.h"
#include "features/messages/domain/link_preview.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace quillora {

class TextEditingModel;

class LinkPreviewDraft : public QObject {
    Q_OBJECT
    // The strip's values: {source, title, imageUrl} of the card or of the loading form.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Only an http or https address with a host; "" otherwise (the plain box shows).
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY changed)

public:
    using Fetch = std::function<QCoro::Task<std::optional<LinkPreviewMetadata>>(QUrl link)>;
    static constexpr std::chrono::milliseconds kDebounce{500};
    static constexpr std::chrono::seconds kFreshFor{300};

    LinkPreviewDraft(TextEditingModel &controller, Fetch fetch, Clock &clock,
                     QObject *parent = nullptr);
    ~LinkPreviewDraft() override;

    const std::optional<QUrl> &url() const { return m_url; }
    const std::optional<LinkPreviewMetadata> &card() const { return m_card; }
    bool loading() const { return m_loading; }
    bool hasCard() const { return m_card.has_value(); }
    // A card, or the loading form of a current link.
    bool shown() const { return m_card.has_value() || (m_url && m_loading); }
    QString source() const;
    QString title() const;
    QString imageUrl() const;
    QString accessibleText() const;
    TextEditingModel *controller() const { return m_controller; }

    // Removes the preview of the current link.
    Q_INVOKABLE void dismiss();
    bool suppressed() const;
    QSet<QString> takeDismissed();
    void restoreDismissed(const QSet<QString> &links);
    // Asks again when the current link's cached card has gone stale.
    void recheck();
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // Requests running for a link (tests).
    int inFlight(const QString &link) const { return m_inFlight.value(link); }

signals:
    void changed();

private:
    struct Cached {
        Instant at;
        std::optional<LinkPreviewMetadata> card;
    };
    void onChanged();
    void evaluate(bool force);
    void schedule(Duration delay, QString link);
    QCoro::Task<> ask(QString link);

    QPointer<TextEditingModel> m_controller;
    Fetch m_fetch;
    Clock &m_clock;
    std::optional<QUrl> m_url;
    std::optional<LinkPreviewMetadata> m_card;
    bool m_loading = false;
    Timer m_timer;
    bool m_disposed = false;
    QHash<QString, Cached> m_cache;
    QHash<QString, int> m_inFlight;
    QSet<QString> m_dismissed;
};

} // namespace quillora
