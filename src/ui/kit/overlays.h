#pragma once
// The one way view models show transient UI: toasts, modals, confirmations and menus. The
// product implementation (OverlayHost) hands each request to the window's QML overlay layer;
// tests use a scripted fake (tests/support/fake_overlays.h) that answers as told.

#include "ui/kit/app_toast_tone.h"
#include "ui/kit/overlay_requests.h"
#include "ui/kit/toast_host.h"

#include <QCoroTask>

#include <optional>

namespace quillora {

class Overlays {
public:
    virtual ~Overlays() = default;

    // Replaces any toast on screen.
    virtual void showToast(const QString &message, AppToastTone tone = AppToastTone::Neutral,
                           ToastAction action = {}) = 0;
    // The value the content closed with; none when dismissed.
    virtual QCoro::Task<std::optional<QVariant>> open(ModalRequest request) = 0;
    // True only when the person confirmed.
    virtual QCoro::Task<bool> confirm(ConfirmRequest request) = 0;
    // The chosen entry's value; none when dismissed. `position` in window coordinates.
    virtual QCoro::Task<std::optional<QVariant>> showContextMenu(QPointF position,
                                                                 QList<MenuEntry> entries) = 0;
    // Completes when the menu has closed; the chosen item's `onSelected` has run by then.
    // Nothing opens when both lists are empty.
    virtual QCoro::Task<> showDesktopActionMenu(QList<DesktopActionMenuItem> items,
                                                QPointF position, bool above = false,
                                                QList<MenuEntry> leadingItems = {}) = 0;
    // Closes every open modal, sheet, dialog and menu as dismissed (none chosen), newest first:
    // a screen whose subject went away leaves nothing of its own on top. Toasts stay.
    virtual void dismissAll() {}
};

} // namespace quillora
