#pragma once
// The addresses of the media server's signalling socket and of its validation path, built from
// a join ticket's `url` and `token`.
//
// - The socket is the ticket's address plus "/rtc" (after any path it has), with the token and
//   the join parameters in the query; a resume adds `reconnect=1` and the participant's sid.
// - The validation path ("/rtc/validate") takes the same query over HTTP(S); the server answers
//   it with the status and message of the refusal that a refused upgrade does not carry.
// - `ws`/`http` are accepted only for a loopback host (tests, the demo; clear_text_policy.h);
//   anywhere else the token would travel in the clear, so such an address fails before anything
//   is sent.
//
// The built URLs carry the token: never log them (`describe` gives a loggable form).

#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

struct MediaJoinParameters {
    bool autoSubscribe = true;
    bool adaptiveStream = false;
    bool reconnect = false;
    QString participantSid; // with `reconnect`
};

class MediaSignalAddress {
public:
    // Fails with MediaConnectException (no status) for an address that is not ws(s)/http(s),
    // has no host, or is plain text to a host that is not loopback.
    static MediaSignalAddress fromTicket(const QString &url, const QString &token);

    QUrl socketUrl(const MediaJoinParameters &parameters) const;
    QUrl validationUrl(const MediaJoinParameters &parameters) const;
    // The server's base address over HTTP(S), for warming up name lookup and TLS.
    QUrl baseHttpUrl() const;
    // Scheme, host and port only: safe for a log line.
    QString describe() const;

private:
    QUrl withPath(const QString &suffix, bool http) const;
    QUrl m_base; // ws or wss, no query, no fragment
    QString m_token;
};

} // namespace quillora
