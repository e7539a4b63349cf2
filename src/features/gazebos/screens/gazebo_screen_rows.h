#pragma once
// The rows of the gazebos screen: the store's list model kept to the gazebos this screen lists
// (persistent, without a chat, public, without video), in the store's order, with what a row
// draws of its state: selected, switched off, its leading marker and whether the presence
// strip shows.

#include "features/gazebos/domain/gazebo.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <optional>

namespace quillora {

class GazeboListModel;

class GazeboScreenRows : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        SelectedRole = Qt::UserRole + 200,
        SwitchedOffRole,
        MarkerRole,     // "off", "active" (people inside) or "sleeping"
        ShowsPeopleRole // the presence strip has people to show
    };
    Q_ENUM(Role)

    explicit GazeboScreenRows(GazeboListModel &source, QObject *parent = nullptr);

    // The screen lists exactly these gazebos.
    static bool isListed(const Gazebo &gazebo);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSelectedGazeboId(std::optional<QString> id);
    const std::optional<QString> &selectedGazeboId() const { return m_selected; }
    // The listed gazebo of an id.
    std::optional<Gazebo> listed(const QString &gazeboId) const;
    QStringList listedIds() const;
    Q_INVOKABLE QString idAt(int row) const;

signals:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    GazeboListModel &m_source;
    std::optional<QString> m_selected;
};

} // namespace quillora
