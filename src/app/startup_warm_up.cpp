#include "app/startup_warm_up.h"

#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/resource_pictures.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillora {

StartupWarmUp::StartupWarmUp()
    // The font database may be used from any thread.
    : m_fonts([] { AppTheme::loadFonts(); })
{
    // Drawn by the start-up placeholder in the first frame, and by the sign-in screen's logo.
    ResourcePictures::prefetch(QStringLiteral(":/assets/branding/quillora-icon-256.png"));
}

StartupWarmUp::~StartupWarmUp()
{
    waitForFonts();
}

void StartupWarmUp::waitForFonts()
{
    if (m_fonts.joinable())
        m_fonts.join();
}

void releaseStartupHeap()
{
#if defined(__GLIBC__)
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

} // namespace quillora
