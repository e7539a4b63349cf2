/*
 * Shows the same page twice in one window, light and dark, and runs the event loop until it ends.
 * makeHalf gives each side its own QML engine, overlays and view models; createPage makes the page
 * in that engine, and runGallery puts it into a slot of the window, which itself belongs to the
 * light engine. A window, slot or page that is missing ends the run with code 1.
 */
#include "app/gallery.h"

#include "app/gallery_auth_actions.h"
#include "app/window_screenshot.h"
#include "core/time/clock.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/ui_kit.h"
#include "features/attachments/presentation/avatar_image_provider.h"
#include "features/auth/presentation/change_password_view_model.h"
#include "features/auth/presentation/login_view_model.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <vector>

namespace quillora {

namespace {

// The sign-in screens of the gallery: view models over canned operations, each brought to the
// step it shows (the composition root hands the screens the real ones).
struct Screens {
    // Declared before the view models made from it, so it is destroyed after them.
    GalleryAuthActions actions;
    std::vector<std::unique_ptr<LoginViewModel>> logins;
    std::unique_ptr<ChangePasswordViewModel> changePassword;

    QVariantMap forPage() const
    {
        QVariantList login;
        // The page gets plain pointers and the ownership stays here, so this object must outlive
        // the page.
        for (const auto &vm : logins)
            login.append(QVariant::fromValue<QObject *>(vm.get()));
        return {{QStringLiteral("login"), login},
                {QStringLiteral("changePassword"), QVariant::fromValue<QObject *>(changePassword.get())}};
    }
};

std::unique_ptr<Screens> makeScreens(Clock &clock, Overlays &overlays)
{
    // On the heap, so the address of `actions` given to the view models holds when the Half around
    // it is moved.
    auto screens = std::make_unique<Screens>();
    // The order of these calls is the order of the list the page receives.
    const auto login = [&](const std::function<void(LoginViewModel &)> &drive) {
        auto vm = std::make_unique<LoginViewModel>(screens->actions, clock);
        drive(*vm); // the canned operations answer at once
        screens->logins.push_back(std::move(vm));
    };
    login([](LoginViewModel &) {});
    login([](LoginViewModel &vm) {
        vm.email()->setText(QStringLiteral("ann@example.com"));
        vm.submit();
        vm.password()->setText(QStringLiteral("secret"));
        vm.submit();
    });
    // Two characters of the code are typed and not submitted, so the view model rests in the
    // middle of that step.
    login([](LoginViewModel &vm) {
        vm.email()->setText(QStringLiteral("new@example.com"));
        vm.submit();
        vm.code()->setText(QStringLiteral("12"));
    });
    // The two passwords differ only in their last character, 9 against 8, and the form is left
    // unsubmitted.
    login([](LoginViewModel &vm) {
        vm.email()->setText(QStringLiteral("new@example.com"));
        vm.submit();
        vm.code()->setText(QStringLiteral("123456"));
        vm.submit();
        vm.name()->setText(QStringLiteral("Анна"));
        vm.password()->setText(QStringLiteral("0123456789"));
        vm.repeat()->setText(QStringLiteral("0123456788"));
    });
    screens->changePassword = std::make_unique<ChangePasswordViewModel>(screens->actions, overlays);
    screens->changePassword->current()->setText(QStringLiteral("correct horse"));
    screens->changePassword->newPassword()->setText(QStringLiteral("short"));
    return screens;
}

// Members are destroyed from the last to the first: the view models go before the overlays they
// were made with, and the engine goes last.
struct Half {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<OverlayHost> overlays;
    std::unique_ptr<Screens> screens;
};

Half makeHalf(Brightness brightness, Clock &clock)
{
    Half half{std::make_unique<QQmlEngine>(), std::make_unique<OverlayHost>(clock), nullptr};
    half.screens = makeScreens(clock, *half.overlays);
    half.engine->addImportPath(QStringLiteral("qrc:/"));
    // Brightness is set per engine, which is why showing both themes at once takes two engines.
    AppTheme::forEngine(*half.engine)->showBrightness(brightness);
    UiKit::forEngine(*half.engine)->setOverlays(half.overlays.get());
    // No session here: stored pictures show their initials.
    installAvatarImages(*half.engine, nullptr);
    return half;
}

// The caller owns the returned item. Null, after a warning, when the component has errors or its
// root is not a QQuickItem.
QQuickItem *createPage(QQmlEngine &engine, const QString &title, const Screens &screens)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Quillora/qml/GalleryPage.qml")));
    if (component.isError()) {
        qWarning("gallery: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    auto *page = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties(
            {{QStringLiteral("title"), title}, {QStringLiteral("screens"), screens.forPage()}}));
    if (!page)
        qWarning("gallery: %s", qPrintable(component.errorString()));
    return page;
}

} // namespace

int runGallery(const QString &screenshotFile, Clock &clock)
{
    // Declared before the window and the pages, so on an early return too the engines are
    // destroyed after what they created.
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
    // Found by objectName, so these strings have to match the names in Gallery.qml.
    auto *lightSlot = window->findChild<QQuickItem *>(QStringLiteral("gallery-light"));
    auto *darkSlot = window->findChild<QQuickItem *>(QStringLiteral("gallery-dark"));
    std::unique_ptr<QQuickItem> lightPage(createPage(*light.engine, QStringLiteral("Светлая тема"), *light.screens));
    std::unique_ptr<QQuickItem> darkPage(createPage(*dark.engine, QStringLiteral("Тёмная тема"), *dark.screens));
    if (!lightSlot || !darkSlot || !lightPage || !darkPage)
        return 1;
    for (auto [page, slot] : {std::pair{lightPage.get(), lightSlot}, std::pair{darkPage.get(), darkSlot}}) {
        // Sets the visual parent only; the unique_ptr still owns the page.
        page->setParentItem(slot);
        page->setSize(slot->size());
        // The size was copied once, so later changes of the slot are followed by hand. With the
        // page as context, the connection ends when the page is destroyed.
        QObject::connect(slot, &QQuickItem::widthChanged, page, [page, slot] { page->setWidth(slot->width()); });
        QObject::connect(slot, &QQuickItem::heightChanged, page, [page, slot] { page->setHeight(slot->height()); });
    }
    // Set up before the window is shown, so that the first frame is not missed.
    if (!screenshotFile.isEmpty())
        saveFirstFrame(*window, screenshotFile);
    window->show();
    const int code = QCoreApplication::exec();
    // Pages go before their engines.
    lightPage.reset();
    darkPage.reset();
    // The window came from the light engine and has to go while that engine still exists.
    root.reset();
    return code;
}

} // namespace quillora
