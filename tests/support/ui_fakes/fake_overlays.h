#pragma once
// A scripted stand-in for the overlay service, for view-model tests. It records every request
// and answers from scripts queued in advance (oldest first); with nothing queued, a modal or
// menu answers none, a confirmation false, and an action menu chooses nothing. With
// `holdAnswers(true)` requests stay open until the test answers them with `answer...`.
//
//     FakeOverlays overlays;
//     overlays.scriptConfirm(true);
//     screen.deleteGroup();              // awaits overlays.confirm(...)
//     EXPECT_EQ(overlays.confirms().size(), 1);
//     EXPECT_EQ(overlays.lastToast()->message, "Группа удалена");

#include "core/async/completer.h"
#include "ui/kit/overlays.h"

#include <deque>

namespace quillora::test {

class FakeOverlays final : public Overlays {
public:
    struct Toast {
        QString message;
        AppToastTone tone = AppToastTone::Neutral;
        ToastAction action;
    };
    struct ActionMenu {
        QList<DesktopActionMenuItem> items;
        QPointF position;
        bool above = false;
        QList<MenuEntry> leadingItems;
    };
    struct ContextMenu {
        QPointF position;
        QList<MenuEntry> entries;
    };

    // Overlays
    void showToast(const QString &message, AppToastTone tone, ToastAction action) override;
    QCoro::Task<std::optional<QVariant>> open(ModalRequest request) override;
    QCoro::Task<bool> confirm(ConfirmRequest request) override;
    QCoro::Task<std::optional<QVariant>> showContextMenu(QPointF position,
                                                         QList<MenuEntry> entries) override;
    QCoro::Task<> showDesktopActionMenu(QList<DesktopActionMenuItem> items, QPointF position,
                                        bool above, QList<MenuEntry> leadingItems) override;
    // Held requests are answered as dismissed, newest first.
    void dismissAll() override;

    // Scripts, used in order.
    void scriptModal(std::optional<QVariant> result) { m_modalScript.push_back(std::move(result)); }
    void scriptConfirm(bool confirmed) { m_confirmScript.push_back(confirmed); }
    // The value of the chosen context-menu entry (none: dismissed).
    void scriptContextMenu(std::optional<QVariant> value) { m_contextScript.push_back(std::move(value)); }
    // The label of the desktop action item to choose (none: dismissed).
    void scriptActionMenu(std::optional<QString> label) { m_actionScript.push_back(std::move(label)); }

    // Held answers: requests without a script stay open until answered here (oldest first).
    void holdAnswers(bool hold) { m_hold = hold; }
    int openCount() const { return int(m_open.size()); }
    int dismissAllCount() const { return m_dismissAll; }
    void answerModal(std::optional<QVariant> result);
    void answerConfirm(bool confirmed) { answerModal(QVariant(confirmed)); }

    // Runs the action of the last toast (the run-once rule is the host's: this calls it once).
    void pressLastToastAction();

    const QList<Toast> &toasts() const { return m_toasts; }
    const Toast *lastToast() const { return m_toasts.isEmpty() ? nullptr : &m_toasts.last(); }
    const QList<ModalRequest> &modals() const { return m_modals; }
    const QList<ConfirmRequest> &confirms() const { return m_confirms; }
    const QList<ContextMenu> &contextMenus() const { return m_contextMenus; }
    const QList<ActionMenu> &actionMenus() const { return m_actionMenus; }

private:
    QCoro::Task<std::optional<QVariant>> held();

    QList<Toast> m_toasts;
    QList<ModalRequest> m_modals;
    QList<ConfirmRequest> m_confirms;
    QList<ContextMenu> m_contextMenus;
    QList<ActionMenu> m_actionMenus;
    std::deque<std::optional<QVariant>> m_modalScript;
    std::deque<bool> m_confirmScript;
    std::deque<std::optional<QVariant>> m_contextScript;
    std::deque<std::optional<QString>> m_actionScript;
    bool m_hold = false;
    int m_dismissAll = 0;
    std::deque<Completer<std::optional<QVariant>>> m_open;
};

} // namespace quillora::test
