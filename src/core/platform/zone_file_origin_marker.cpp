// The Windows marker: the "Zone.Identifier" stream of the file, as browsers write it.

#include "core/platform/file_origin_marker.h"

#include <QDir>

#include <windows.h>

#include <string>

namespace quillora {

namespace {

// Writes `text` as the named stream "Zone.Identifier" of the file at `path` (native form),
// replacing one that is there. False where the file system has no named streams (FAT, exFAT).
bool writeZoneIdentifier(const std::wstring &path, const QByteArray &text)
{
    const std::wstring stream = path + L":Zone.Identifier";
    const HANDLE file = ::CreateFileW(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL wrote =
        ::WriteFile(file, text.constData(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    return wrote && written == static_cast<DWORD>(text.size());
}

class ZoneFileOriginMarker final : public FileOriginMarker {
public:
    bool mark(const QString &path, const QUrl &source) const override
    {
        return writeZoneIdentifier(QDir::toNativeSeparators(path).toStdWString(),
                                   zoneIdentifierText(source));
    }
};

} // namespace

std::unique_ptr<FileOriginMarker> createFileOriginMarker()
{
    return std::make_unique<ZoneFileOriginMarker>();
}

} // namespace quillora
