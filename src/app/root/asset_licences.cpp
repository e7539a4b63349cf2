/*
 * Licence texts are built on demand: entries() calls the registered sources in the order they were
 * added and joins their lists, keeping no result, while registerAssetLicences adds a source that
 * yields a single fixed entry.
 */
#include "app/root/asset_licences.h"

namespace quillora {

QList<LicenceEntry> LicenceRegistry::entries() const
{
    QList<LicenceEntry> all;
    for (const Source &source : m_sources)
        all.append(source());
    return all;
}

void registerAssetLicences(LicenceRegistry &registry)
{
    registry.add([] {
        return QList<LicenceEntry>{LicenceEntry{
            {QStringLiteral("quillora_assets")},
            QStringLiteral("Quillora application assets: notification sounds and artwork.\n"
                           "Icons: Lucide, ISC License, Copyright (c) Lucide Contributors.\n"
                           "Distributed with the application; not for use outside it.")}};
    });
}

} // namespace quillora
