// The Linux marker: the origin in the extended attribute "user.xdg.origin.url".

#include "core/platform/file_origin_marker.h"

#include <QFile>

#include <sys/xattr.h>

namespace quillora {

namespace {

class XattrFileOriginMarker final : public FileOriginMarker {
public:
    bool mark(const QString &path, const QUrl &source) const override
    {
        const QUrl origin = recordedOrigin(source);
        // Without an origin to record, nothing is written and an attribute already there stays.
        if (origin.isEmpty())
            return false;
        const QByteArray value = origin.toEncoded();
        // The length is passed explicitly, so no terminating zero is stored. Flags of 0 create the
        // attribute or replace an old one.
        return ::setxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url",
                          value.constData(), static_cast<size_t>(value.size()), 0)
               == 0;
    }
};

} // namespace

std::unique_ptr<FileOriginMarker> createFileOriginMarker()
{
    return std::make_unique<XattrFileOriginMarker>();
}

} // namespace quillora
