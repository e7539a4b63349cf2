/*
 * Assembles the updater's settings from two build macros, leaving the feed URL empty when no host
 * is set.
 */
#include "features/updates/data/updater_build_settings.h"

namespace quillora {

QString appcastUrl(const QString &host)
{
    if (host.isEmpty())
        return {};
    return QStringLiteral("https://%1/downloads/windows/appcast.xml").arg(host);
}

UpdaterBuildSettings updaterBuildSettings()
{
    return UpdaterBuildSettings{appcastUrl(QStringLiteral(QUILLORA_UPDATE_HOST)),
                                QStringLiteral(QUILLORA_UPDATER_PUBLIC_KEY)};
}

} // namespace quillora
