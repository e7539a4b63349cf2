#pragma once
// The people offered in the mention panel while typing "@": a group's roster page by page, or
// the other person of a direct chat.

#include "features/messages/domain/mention_candidate.h"
#include "features/messages/domain/mention_roster_page.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class MentionCandidatesStore : public QObject {
    Q_OBJECT
public:
    // Takes a cursor (none for the first page) and gives one page of the group's members.
    using RosterLoader = std::function<QCoro::Task<MentionRosterPage>(std::optional<QString>)>;
    // Gives the other person of a direct chat, or none when not found.
    using ColleagueLoader = std::function<QCoro::Task<std::optional<MentionCandidate>>()>;

    static std::unique_ptr<MentionCandidatesStore> roster(RosterLoader loader,
                                                          QObject *parent = nullptr);
    static std::unique_ptr<MentionCandidatesStore> direct(ColleagueLoader loader,
                                                          QObject *parent = nullptr);

    const QList<MentionCandidate> &candidates() const { return m_candidates; }
    bool isLoading() const { return m_loading; }
    bool isExhausted() const { return m_exhausted; }
    bool isDisposed() const { return m_disposed; }

    // Loads the first candidates unless some exist or the source is exhausted. A failure of
    // the colleague loader reaches the caller after the store has cleaned up.
    QCoro::Task<> ensureLoaded();
    // The next roster page; failures of the loader are swallowed.
    QCoro::Task<> loadMore();
    // The candidates whose lower-cased title contains the trimmed, lower-cased query, in load
    // order; all of them for an empty query.
    QList<MentionCandidate> matches(const QString &query) const;

    void dispose();

signals:
    void changed();

private:
    explicit MentionCandidatesStore(QObject *parent);
    void notify();

    RosterLoader m_rosterLoader;
    ColleagueLoader m_colleagueLoader;
    QList<MentionCandidate> m_candidates;
    QSet<QString> m_seen;
    std::optional<QString> m_cursor;
    bool m_exhausted = false;
    bool m_loading = false;
    bool m_disposed = false;
};

} // namespace quillora
