// The settings sections and the bots pane for `--open`:
// - "settings:<section>" (profile, password, notifications, appearance, members) selects the
//   settings section and the section, as a click on its item does in the wide layout;
// - "bots" selects the bots section (offered to owners and administrators), and is shown once
//   the pane's list (or its empty or failed state) is on screen.

#include "app/open/open_target.h"

#include "features/home/presentation/home_view_model.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace quillora {

namespace {

OpenResult openSettingsSection(OpenTargetContext &context)
{
    const std::optional<SettingsSection> section = fromName<SettingsSection>(context.argument);
    if (!section)
        return OpenResult::failed(
            QStringLiteral("no settings section \"%1\"; there are: profile, password, "
                           "notifications, appearance, members")
                .arg(context.argument));
    context.home.selectSection(RailItem::settings);
    context.home.setSettingsSection(*section);
    return OpenResult::showing([home = QPointer(&context.home), section] {
        return home && home->section() == RailItem::settings
               && home->settingsSection() == section;
    });
}

// The bots pane of the window, once it is drawn.
QQuickItem *botsPane()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
            if (auto *pane = quick->contentItem()->findChild<QQuickItem *>(
                    QStringLiteral("bots-pane")))
                return pane;
        }
    }
    return nullptr;
}

OpenResult openBots(OpenTargetContext &context)
{
    if (!context.home.isAdministrator())
        return OpenResult::failed(
            QStringLiteral("the bots section is offered to owners and administrators only"));
    context.home.selectSection(RailItem::bots);
    return OpenResult::showing([home = QPointer(&context.home)] {
        if (!home || home->section() != RailItem::bots)
            return false;
        const QQuickItem *pane = botsPane();
        return pane && pane->property("settled").toBool() && !pane->property("busy").toBool();
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(settingsSectionTarget, {
    .name = QStringLiteral("settings"),
    .argument = QStringLiteral("section"),
    .description = QStringLiteral("a settings section: profile, password, notifications, "
                                  "appearance or members"),
    .open = quillora::openSettingsSection,
})

QUILLORA_OPEN_TARGET(botsTarget, {
    .name = QStringLiteral("bots"),
    .argument = {},
    .description = QStringLiteral("the bots of the workspace"),
    .open = quillora::openBots,
})
