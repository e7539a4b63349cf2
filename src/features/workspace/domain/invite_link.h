#pragma once
// An invite that arrived as a link: a workspace invite or a group ("chat") invite, with its
// token. The token is a bearer credential: it is never logged or shown in a failure.
//
// Recognised forms (anything else is no invite link):
//   quillora://invite/<token>           quillora://chat-invite/<token>
//   https://<web domain or a subdomain of it>/invite#<token>   (or /chat-invite#<token>)
// Exactly one path segment; the query is ignored; a trailing slash makes a second segment. The
// token is 43 characters of letters, digits, "_" and "-".

#include "core/util/enum_names.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

enum class InviteKind {
    workspace,
    group,
};
QUILLORA_ENUM_NAMES(InviteKind,
                    {InviteKind::workspace, "workspace"},
                    {InviteKind::group, "group"});

struct InviteLink {
    InviteKind kind = InviteKind::workspace;
    QString token;

    // The link parsed against `webDomain`, the product's web domain (a build setting; an
    // empty one recognises no https link). Host names compare in lower case.
    static std::optional<InviteLink> from(const QUrl &uri, const QString &webDomain);

    // "InviteLink(<kind>)": the token is never part of a text.
    QString toString() const;

    bool operator==(const InviteLink &) const = default;
};

// Exactly 43 characters of A-Z, a-z, 0-9, "_" and "-".
bool isInviteToken(const QString &token);

} // namespace quillora

Q_DECLARE_METATYPE(quillora::InviteLink)
