#include "engine_library.h"

#include "console.h"
#include "host_constants.h"
#include "proc_address.h"

#include <windows.h>

#include <map>
#include <memory>

namespace quillora::host {

namespace {

// "C:\..." or "\\server\...": a folder that does not depend on the working folder or the drive's
// current folder.
bool isFullyQualified(const std::wstring &folder)
{
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (folder.size() >= 3 && ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) &&
        folder[1] == L':' && isSeparator(folder[2])) {
        return true;
    }
    return folder.size() >= 3 && isSeparator(folder[0]) && isSeparator(folder[1]);
}

std::unique_ptr<EngineLibrary> load(const std::wstring &projectFolder)
{
    // A relative folder would load whatever library the working folder holds.
    if (!isFullyQualified(projectFolder))
        return nullptr;
    const std::wstring path = projectFolder + L"\\" + kApplicationLibraryName;
    // The library's own dependencies (its toolkit libraries) sit beside it.
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return nullptr;

    auto library = std::make_unique<EngineLibrary>();
    const bool complete = library->Resolve([module](const char *name) {
        return reinterpret_cast<void *>(::GetProcAddress(module, name));
    });
    if (!complete)
        return nullptr;

    if (ConsoleWasCreated()) {
        if (const auto resync = ResolveProcAddress<quillora_engine_resync_output_streams_fn>(
                module, "quillora_engine_resync_output_streams")) {
            resync();
        }
    }
    return library;
}

} // namespace

const EngineLibrary *EngineLibrary::Load(const std::wstring &projectFolder)
{
    static std::map<std::wstring, std::unique_ptr<EngineLibrary>> loaded;
    auto found = loaded.find(projectFolder);
    if (found == loaded.end())
        found = loaded.emplace(projectFolder, load(projectFolder)).first;
    return found->second.get();
}

} // namespace quillora::host
