#pragma once
// The extension a temporary copy of a video is given so the platform player recognises it: from
// the bytes' signature first, then the MIME type, then the file name. What comes from the server
// (a name's extension, a MIME subtype) is taken only when it is a short run of letters and digits
// (a hyphen inside allowed), so no server text ever adds a path to the copy's name.

#include <QByteArray>
#include <QString>

namespace quillora {

// With its dot (".mp4"), or "" when nothing usable is known.
QString extensionFor(const QString &fileName, const QString &mimeType, const QByteArray &bytes);

} // namespace quillora
