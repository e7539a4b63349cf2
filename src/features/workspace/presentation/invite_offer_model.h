#pragma once
// The invite offer over the whole window: what it shows in each phase of the invite inbox
// (a spinner, a problem, the invitation) and what its two buttons do. The offer keeps no state
// of its own; it is rebuilt whenever the inbox notifies.

#include "features/workspace/data/invite_inbox.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quillora {

struct InviteOfferContent {
    bool visible = false;
    QString view;       // "spinner", "problem", "invitation"
    bool badgeMuted = false;
    int badgeIcon = 0;
    QString caption;    // "Приглашение" on the invitation
    QString title;
    QString text;
    QString mainLabel;
    QString mainKey;
    bool mainEnabled = true;
    bool mainBusy = false;
    QString secondLabel; // empty: no second button
    bool secondEnabled = true;

    bool operator==(const InviteOfferContent &) const = default;
};

InviteOfferContent inviteOfferContent(InviteInboxPhase phase, bool shown,
                                      const std::optional<InvitePreview> &preview,
                                      const std::optional<QString> &error);

class InviteOfferModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(bool badgeMuted READ badgeMuted NOTIFY changed)
    Q_PROPERTY(int badgeIcon READ badgeIcon NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
    Q_PROPERTY(QString mainKey READ mainKey NOTIFY changed)
    Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY changed)
    Q_PROPERTY(bool mainBusy READ mainBusy NOTIFY changed)
    Q_PROPERTY(QString secondLabel READ secondLabel NOTIFY changed)
    Q_PROPERTY(bool secondEnabled READ secondEnabled NOTIFY changed)
public:
    explicit InviteOfferModel(InviteInbox &inbox, QObject *parent = nullptr);

    InviteOfferContent content() const;
    bool visible() const { return content().visible; }
    QString view() const { return content().view; }
    bool badgeMuted() const { return content().badgeMuted; }
    int badgeIcon() const { return content().badgeIcon; }
    QString caption() const { return content().caption; }
    QString title() const { return content().title; }
    QString text() const { return content().text; }
    QString mainLabel() const { return content().mainLabel; }
    QString mainKey() const { return content().mainKey; }
    bool mainEnabled() const { return content().mainEnabled; }
    bool mainBusy() const { return content().mainBusy; }
    QString secondLabel() const { return content().secondLabel; }
    bool secondEnabled() const { return content().secondEnabled; }

    // The main button (and Enter): sign in, join or close, as the phase says.
    Q_INVOKABLE void pressMain();
    // The second button and Escape: dismiss, never while joining.
    Q_INVOKABLE void pressSecond();

signals:
    void changed();

private:
    QPointer<InviteInbox> m_inbox;
};

} // namespace quillora
