#pragma once
// The overlays that are open in a window, oldest first, for the QML overlay layer: one row per
// request with its id, kind ("modal", "confirm", "contextMenu", "actionMenu") and data.

#include <QAbstractListModel>
#include <QVariantMap>

namespace quillora {

class OverlayRequestModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, DataRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void append(int id, const QString &kind, const QVariantMap &data);
    // False when no row has that id.
    bool remove(int id);
    bool contains(int id) const;
    // The kind of the row with that id; empty when none.
    QString kindOf(int id) const;

private:
    struct Row {
        int id;
        QString kind;
        QVariantMap data;
    };
    QList<Row> m_rows;
};

} // namespace quillora
