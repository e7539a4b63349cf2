/*
 * Passes a count to the icon call only when it differs from the last one that succeeded, and stops
 * for good once the platform fails.
 */
#include "features/push/data/app_badge.h"

#include "core/platform/platform_exception.h"


namespace quillora {

QCoro::Task<> PlatformAppBadge::show(int count)
{
    if (m_unsupported)
        co_return;
    // Clamped before the comparison, so -3 after a shown 0 sends nothing.
    count = std::max(count, 0);
    if (m_shown == count)
        co_return;
    bool unsupported = false;
    try {
        co_await m_showOnIcon(count);
    } catch (const MissingPluginException &) {
        unsupported = true;
    } catch (const PlatformException &) {
        unsupported = true;
    }
    if (unsupported)
        m_unsupported = true;
    else
        m_shown = count;
}

} // namespace quillora
