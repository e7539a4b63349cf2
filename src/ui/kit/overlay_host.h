#pragma once
// The product overlay service of one window. Toasts go to its ToastHost; modals, confirmations
// and menus become rows of `requests`, which the QML OverlayLayer draws; the layer answers with
// `finish(id, result)` or `dismiss(id)`. Menu entries travel to QML by index, so their values
// and handlers never leave C++.

#include "core/async/completer.h"
#include "ui/kit/overlay_request_model.h"
#include "ui/kit/overlays.h"

#include <QObject>

#include <map>

namespace quillora {

class OverlayHost : public QObject, public Overlays {
    Q_OBJECT
    Q_PROPERTY(quillora::ToastHost *toasts READ toasts CONSTANT)
    Q_PROPERTY(QAbstractListModel *requests READ requests CONSTANT)
public:
    explicit OverlayHost(Clock &clock, QObject *parent = nullptr);
    ~OverlayHost() override;

    ToastHost *toasts() { return &m_toasts; }
    QAbstractListModel *requests() { return &m_requests; }
    const OverlayRequestModel &requestModel() const { return m_requests; }

    void showToast(const QString &message, AppToastTone tone = AppToastTone::Neutral,
                   ToastAction action = {}) override;
    QCoro::Task<std::optional<QVariant>> open(ModalRequest request) override;
    QCoro::Task<bool> confirm(ConfirmRequest request) override;
    QCoro::Task<std::optional<QVariant>> showContextMenu(QPointF position,
                                                         QList<MenuEntry> entries) override;
    QCoro::Task<> showDesktopActionMenu(QList<DesktopActionMenuItem> items, QPointF position,
                                        bool above = false,
                                        QList<MenuEntry> leadingItems = {}) override;
    void dismissAll() override;

    // From the QML layer: the overlay `id` closed with `result` (for menus: the entry's index).
    Q_INVOKABLE void finish(int id, const QVariant &result);
    // From the QML layer: the overlay `id` closed without a result.
    Q_INVOKABLE void dismiss(int id);

private:
    using Result = std::optional<QVariant>;
    QCoro::Task<Result> request(QString kind, QVariantMap data);
    void close(int id, Result result);

    ToastHost m_toasts;
    OverlayRequestModel m_requests;
    std::map<int, Completer<Result>> m_pending;
    int m_nextId = 1;
};

} // namespace quillora
