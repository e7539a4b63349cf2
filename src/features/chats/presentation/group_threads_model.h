#pragma once
// One section (active or archived) of a group's threads for the group's threads tab. The
// section may list a thread twice, as the server paged it, so rows follow the section by
// position, not by id.

#include "features/chats/presentation/chat_rows_model.h"

#include <QPointer>

namespace quillora {

class GroupThreadsStore;

class GroupThreadsModel : public ChatRowsModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)

public:
    GroupThreadsModel(GroupThreadsStore &store, bool archiveSection, Clock &clock,
                      QObject *parent = nullptr);

    bool isArchiveSection() const { return m_archiveSection; }
    bool isLoading() const;
    bool isLoaded() const;
    QString error() const;
    bool hasMore() const;

signals:
    void stateChanged();

private:
    void follow();

    QPointer<GroupThreadsStore> m_store;
    bool m_archiveSection;
};

} // namespace quillora
