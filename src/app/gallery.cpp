#include "app/gallery.h"

#include "app/window_screenshot.h"
#include "core/time/clock.h"
#include "core/ui/overlay_host.h"
#include "core/ui/qml_types/app_theme.h"
#include "core/ui/qml_types/ui_kit.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace quillora {

namespace {

struct Half {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<OverlayHost> overlays;
};

Half makeHalf(Brightness brightness, Clock &clock)
{
    Half half{std::make_unique<QQmlEngine>(), std::make_unique<OverlayHost>(clock)};
    half.engine->addImportPath(QStringLiteral("qrc:/"));
    AppTheme::forEngine(*half.engine)->showBrightness(brightness);
    UiKit::forEngine(*half.engine)->setOverlays(half.overlays.get());
    return half;
}

QQuickItem *createPage(QQmlEngine &engine, const QString &title)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Quillora/qml/GalleryPage.qml")));
    if (component.isError()) {
        qWarning("gallery: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    auto *page = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("title"), title}}));
    if (!page)
        qWarning("gallery: %s", qPrintable(component.errorString()));
    return page;
}

} // namespace

int runGallery(const QString &screenshotFile, Clock &clock)
{
    Half light = makeHalf(Brightness::Light, clock);
    Half dark = makeHalf(Brightness::Dark, clock);

    QQmlComponent windowComponent(light.engine.get(),
                                  QUrl(QStringLiteral("qrc:/Quillora/qml/Gallery.qml")));
    if (windowComponent.isError()) {
        qWarning("gallery: %s", qPrintable(windowComponent.errorString()));
        return 1;
    }
    std::unique_ptr<QObject> root(windowComponent.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        qWarning("gallery: %s", qPrintable(windowComponent.errorString()));
        return 1;
    }
    auto *lightSlot = window->findChild<QQuickItem *>(QStringLiteral("gallery-light"));
    auto *darkSlot = window->findChild<QQuickItem *>(QStringLiteral("gallery-dark"));
    std::unique_ptr<QQuickItem> lightPage(createPage(*light.engine, QStringLiteral("Светлая тема")));
    std::unique_ptr<QQuickItem> darkPage(createPage(*dark.engine, QStringLiteral("Тёмная тема")));
    if (!lightSlot || !darkSlot || !lightPage || !darkPage)
        return 1;
    for (auto [page, slot] : {std::pair{lightPage.get(), lightSlot}, std::pair{darkPage.get(), darkSlot}}) {
        page->setParentItem(slot);
        page->setSize(slot->size());
        QObject::connect(slot, &QQuickItem::widthChanged, page, [page, slot] { page->setWidth(slot->width()); });
        QObject::connect(slot, &QQuickItem::heightChanged, page, [page, slot] { page->setHeight(slot->height()); });
    }
    if (!screenshotFile.isEmpty())
        saveFirstFrame(*window, screenshotFile);
    window->show();
    const int code = QCoreApplication::exec();
    // Pages go before their engines.
    lightPage.reset();
    darkPage.reset();
    root.reset();
    return code;
}

} // namespace quillora
