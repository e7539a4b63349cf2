#pragma once
// While a start waits for the window's document and then shows its placeholder (the stored
// sign-in being read and confirmed), the pages it may turn to are compiled on the engine's
// loader thread, so the route's loader finds their documents ready instead of compiling them
// with the UI thread waiting: the sign-in page at once (small, and made of the kit every page
// uses), the home once the start has found a stored account (the page a returning start shows).

#include <QObject>

#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

namespace quillora {

class QuilloraApp;

class RoutePagePreload : public QObject {
    Q_OBJECT
public:
    // Made once the window's own document is being compiled, so that comes first on the loader
    // thread.
    RoutePagePreload(QQmlEngine &engine, QuilloraApp &root, QObject *parent = nullptr);
    ~RoutePagePreload() override;

private:
    void preload(const QString &location);
    void release();

    QQmlEngine &m_engine;
    QuilloraApp &m_root;
    // Hold the compiled pages until the route has left the start: its loader has made its page
    // by then.
    std::vector<std::unique_ptr<QQmlComponent>> m_pages;
    bool m_released = false;
};

} // namespace quillora
