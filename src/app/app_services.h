#pragma once
// The platform objects every service of the application is built on, made once per run by the
// entry (runApplication) and handed to the services' constructors: one SystemClock, the
// platform's folders, and the cache locator over them. Nothing else makes a SystemClock or
// looks up a folder on its own; tests hand FakeClock and temporary folders instead.

#include "core/platform/app_paths.h"
#include "core/time/clock.h"
#include "features/cache/data/cache_locator.h"

namespace quillora {

struct AppServices {
    explicit AppServices(AppPaths folders = AppPaths::standard()) : paths(std::move(folders)) {}

    SystemClock clock;
    AppPaths paths;

    CacheLocator cacheLocator() const { return databaseLocator(paths); }
};

} // namespace quillora
