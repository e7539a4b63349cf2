#include "app/route_page_preload.h"

#include "app/root/quillora_app.h"
#include "routing/app_router.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <utility>

namespace quillora {

RoutePagePreload::RoutePagePreload(QQmlEngine &engine, QuilloraApp &root, QObject *parent)
    : QObject(parent), m_engine(engine), m_root(root)
{
    connect(&root.router(), &AppRouter::locationChanged, this, [this] {
        if (m_root.router().location() != routes::kStarting)
            release();
    });
    preload(routes::kLogin);
    const auto storedAccount = [this](bool found) {
        if (found)
            preload(routes::kHome);
    };
    connect(&root, &QuilloraApp::storedAccountRead, this, storedAccount);
    if (const std::optional<bool> found = root.storedAccountFound())
        storedAccount(*found);
}

RoutePagePreload::~RoutePagePreload() = default;

void RoutePagePreload::preload(const QString &location)
{
    // Too late once the route has left the start: its page is being made already.
    if (m_released || m_root.router().location() != routes::kStarting)
        return;
    const std::optional<AppRoute> route = routeFor(location);
    if (!route)
        return;
    m_pages.push_back(std::make_unique<QQmlComponent>(&m_engine, QUrl(route->page),
                                                      QQmlComponent::Asynchronous));
}

void RoutePagePreload::release()
{
    m_released = true;
    // Later in the turn: the route's loader may be about to take the pages' documents.
    for (std::unique_ptr<QQmlComponent> &page : std::exchange(m_pages, {}))
        page.release()->deleteLater();
}

} // namespace quillora

#include "moc_route_page_preload.cpp"
