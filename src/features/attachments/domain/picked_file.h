#pragma once
// A local file taken in for upload by the picker, the clipboard, drag and drop or the camera.

#include <QString>

#include <optional>

namespace quillora {

struct PickedFile {
    QString name;     // shown, and sent as the attachment's file name
    qint64 byteSize = 0;
    QString mimeType = QStringLiteral("application/octet-stream"); // from the name's extension
    QString locator;  // absolute local path of the bytes; empty when the source gave none
    std::optional<qint64> width;  // pictures that could be decoded only
    std::optional<qint64> height;

    // Content types that could run as markup, script or program on a recipient's machine.
    // The test is exact (case-sensitive).
    bool isBlocked() const;

    bool operator==(const PickedFile &) const = default;
};

} // namespace quillora
