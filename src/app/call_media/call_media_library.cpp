#include "app/call_media/call_media_library.h"

#include "features/gazebos/call/media/media_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace quillora {
namespace {

// The folder of the library this code is linked into (the application's library in the
// product), where the build and the package put the module beside it.
QString ownFolder()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&loadCallMediaEngine), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

CallMediaMakeEngine moduleEntry()
{
    // Loaded once and never unloaded: the engines it made live on in its code.
    static const CallMediaMakeEngine entry = []() -> CallMediaMakeEngine {
        QLibrary module(QDir(ownFolder()).filePath(QStringLiteral("quillora_call_media")));
        if (!module.load()) {
            qWarning("Calls: the media module did not load: %s", qPrintable(module.errorString()));
            return nullptr;
        }
        auto found = reinterpret_cast<CallMediaMakeEngine>(module.resolve(kCallMediaEntry));
        if (!found)
            qWarning("Calls: the media module has no entry: %s", qPrintable(module.errorString()));
        return found;
    }();
    return entry;
}

} // namespace

std::unique_ptr<MediaEngine> loadCallMediaEngine(MediaHardware &hardware, CallMediaEngineKind kind)
{
    const CallMediaMakeEngine make = moduleEntry();
    if (!make)
        return nullptr;
    return std::unique_ptr<MediaEngine>(make(&hardware, static_cast<int>(kind)));
}

} // namespace quillora
