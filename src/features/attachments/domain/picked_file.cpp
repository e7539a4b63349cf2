/*
 * Compares a file's content type with a fixed list of blocked ones.
 */
#include "features/attachments/domain/picked_file.h"

namespace quillora {

bool PickedFile::isBlocked() const
{
    // Scripts appear under two types because the extension table maps js to application/javascript
    // and mjs to text/javascript.
    static const QLatin1String kBlocked[] = {
        QLatin1String("image/svg+xml"),          QLatin1String("text/html"),
        QLatin1String("application/xhtml+xml"),  QLatin1String("application/javascript"),
        QLatin1String("text/javascript"),        QLatin1String("application/x-msdownload"),
        QLatin1String("application/x-sh"),
    };
    for (const auto &blocked : kBlocked) {
        if (mimeType == blocked)
            return true;
    }
    return false;
}

} // namespace quillora
