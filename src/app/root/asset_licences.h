#pragma once
// The licence registry of the application: sources evaluated when the licences are shown. The
// application's own assets add one entry (registerAssetLicences).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quillora {

struct LicenceEntry {
    QStringList packages;
    // Paragraphs separated by line breaks.
    QString text;
};

class LicenceRegistry {
public:
    using Source = std::function<QList<LicenceEntry>()>;
    void add(Source source) { m_sources.append(std::move(source)); }
    QList<LicenceEntry> entries() const;

private:
    QList<Source> m_sources;
};

// Adds the one licence entry of the application's own assets (sounds and icons).
void registerAssetLicences(LicenceRegistry &registry);

} // namespace quillora
