#pragma once
// Recognises invite links among the application's incoming links: the one the application was
// started with and those that arrive while it runs. Links that are not invite links are
// dropped without a word; the token of one that is never reaches a log.

#include "features/workspace/data/incoming_link_source.h"
#include "features/workspace/domain/invite_link.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

class InviteLinks : public QObject {
    Q_OBJECT
public:
    // `webDomain`: the product's web domain (a build setting) whose https links are invites.
    InviteLinks(IncomingLinkSource &source, QString webDomain, QObject *parent = nullptr);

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
};

} // namespace quillora
