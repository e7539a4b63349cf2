/*
 * Requests are recorded first and then answered from the front of the script for their kind. A
 * script wins over holding: only an unscripted modal, confirmation or context menu waits, and all
 * three share one queue. answerModal releases that queue from the front and dismissAll from the
 * back, while action menus are never held.
 */
#include "fake_overlays.h"

namespace quillora::test {

void FakeOverlays::showToast(const QString &message, AppToastTone tone, ToastAction action)
{
    m_toasts.append({message, tone, std::move(action)});
}

QCoro::Task<std::optional<QVariant>> FakeOverlays::held()
{
    Completer<std::optional<QVariant>> completer;
    auto answer = completer.future(); // the fake keeps the producer: dropped with it, it fails
    m_open.push_back(std::move(completer));
    co_return co_await answer;
}

void FakeOverlays::answerModal(std::optional<QVariant> result)
{
    if (m_open.empty())
        return;
    auto completer = m_open.front();
    // Taken off the queue before completing, so openCount() no longer includes it if the resumed
    // caller looks.
    m_open.pop_front();
    completer.complete(std::move(result));
}

QCoro::Task<std::optional<QVariant>> FakeOverlays::open(ModalRequest request)
{
    m_modals.append(request);
    if (!m_modalScript.empty()) {
        auto result = m_modalScript.front();
        m_modalScript.pop_front();
        co_return result;
    }
    if (m_hold)
        co_return co_await held();
    co_return std::nullopt;
}

QCoro::Task<bool> FakeOverlays::confirm(ConfirmRequest request)
{
    m_confirms.append(request);
    if (!m_confirmScript.empty()) {
        const bool confirmed = m_confirmScript.front();
        m_confirmScript.pop_front();
        co_return confirmed;
    }
    if (m_hold) {
        const auto answer = co_await held();
        // A dismissed request arrives here as no value and counts as a refusal, so dismissAll
        // turns a held confirmation into false.
        co_return answer.has_value() && answer->toBool();
    }
    co_return false;
}

QCoro::Task<std::optional<QVariant>> FakeOverlays::showContextMenu(QPointF position,
                                                                   QList<MenuEntry> entries)
{
    m_contextMenus.append({position, entries});
    if (!m_contextScript.empty()) {
        auto value = m_contextScript.front();
        m_contextScript.pop_front();
        co_return value;
    }
    if (m_hold)
        co_return co_await held();
    co_return std::nullopt;
}

QCoro::Task<> FakeOverlays::showDesktopActionMenu(QList<DesktopActionMenuItem> items,
                                                  QPointF position, bool above,
                                                  QList<MenuEntry> leadingItems)
{
    // A menu with nothing in it is neither recorded nor allowed to use up a scripted label.
    if (items.isEmpty() && leadingItems.isEmpty())
        co_return;
    m_actionMenus.append({items, position, above, leadingItems});
    if (m_actionScript.empty())
        co_return;
    const std::optional<QString> label = m_actionScript.front();
    m_actionScript.pop_front();
    if (!label)
        co_return;
    // Items are searched before leading items, and a matching label without a handler is passed
    // over, so the same label further on can still be chosen.
    for (const auto &item : items) {
        if (item.label == *label && item.onSelected) {
            item.onSelected();
            co_return;
        }
    }
    for (const auto &entry : leadingItems) {
        if (entry.label == *label && entry.onSelected) {
            entry.onSelected();
            co_return;
        }
    }
}

void FakeOverlays::dismissAll()
{
    ++m_dismissAll;
    // The queue is emptied first, so a request opened by a resumed caller is not dismissed with
    // the old ones.
    auto open = std::move(m_open);
    m_open.clear();
    while (!open.empty()) {
        auto completer = open.back();
        open.pop_back();
        completer.complete(std::nullopt);
    }
}

void FakeOverlays::pressLastToastAction()
{
    if (m_toasts.isEmpty() || !m_toasts.last().action.label)
        return;
    if (const auto handler = m_toasts.last().action.onAction)
        handler();
}

} // namespace quillora::test
