#pragma once
// Recognises invite links among the application's incoming links: the one the application was
// started with and those that arrive while it runs. A link that is not an invite link is
// dropped, and the diagnostics log says so ("link.dropped", with the link's scheme only); the
// token of one that is never reaches a log.

#include "features/workspace/data/incoming_link_source.h"
#include "features/workspace/domain/invite_link.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

class Clock;

class InviteLinks : public QObject {
    Q_OBJECT
public:
    // `webDomain`: the product's web domain (a build setting) whose https links are invites.
    // `clock` times the diagnostics records and must outlive this object.
    InviteLinks(IncomingLinkSource &source, QString webDomain, Clock &clock,
                QObject *parent = nullptr);

    // The link that started the application when it is an invite link; none otherwise, also
    // when asking the platform fails.
    QCoro::Task<std::optional<InviteLink>> takeInitial();
    std::optional<InviteLink> linkFrom(const QUrl &uri) const;

signals:
    // One for each incoming link that is an invite link.
    void links(const quillora::InviteLink &link);

private:
    void onLink(const QUrl &uri);

    QPointer<IncomingLinkSource> m_source;
    QString m_webDomain;
    Clock &m_clock;
};

} // namespace quillora
