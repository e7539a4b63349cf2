#pragma once
// Marks a file saved from outside with where it came from, as browsers do, so that the system
// treats it as downloaded: on Windows the "Zone.Identifier" stream of the Internet zone (so
// SmartScreen and Protected View apply), on Linux the extended attribute "user.xdg.origin.url"
// (the freedesktop convention that file managers show).
//
// Only the origin is recorded: scheme, host and port. The path and query of a storage address
// may carry its signature, and which attachment of which chat a file was belongs to nobody
// else; the origin is all that either system decides by.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

namespace quillora {

class FileOriginMarker {
public:
    virtual ~FileOriginMarker() = default;

    // Blocking: call it off the UI thread; it keeps no state, so any thread may. False when the
    // file system keeps no such mark (a FAT stick, a file system without extended attributes);
    // a save never fails for that.
    virtual bool mark(const QString &path, const QUrl &source) const = 0;
};

// "scheme://host[:port]/" of an http or https source, the host in its ASCII form; empty for
// anything else.
QUrl recordedOrigin(const QUrl &source);

// The text of the Zone.Identifier stream: the Internet zone (3), and the origin as HostUrl when
// the source has one. Lines end in CR LF.
QByteArray zoneIdentifierText(const QUrl &source);

// The platform's marker: the Zone.Identifier stream on Windows, the extended attribute on Linux,
// none elsewhere.
std::unique_ptr<FileOriginMarker> createFileOriginMarker();

} // namespace quillora
