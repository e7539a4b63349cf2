#pragma once
// Guards a loop that follows a server's paging cursor. A server that hands back a cursor it
// already gave would otherwise be asked for the same page for ever, and one that always has a
// next page would never let the loop end: the walk stops at a repeated cursor and after a cap
// on the number of pages.

#include <QSet>
#include <QString>

#include <optional>

namespace quillora {

class CursorWalk {
public:
    explicit CursorWalk(int maxPages) : m_maxPages(maxPages) {}

    // Called once a page has arrived, with that page's next cursor (none or empty: the last
    // page). True when the next page is to be asked for: the cursor is new and the cap is not
    // reached.
    bool follow(const std::optional<QString> &next)
    {
        ++m_pages;
        if (!next || next->isEmpty())
            return false;
        if (m_pages >= m_maxPages || m_seen.contains(*next)) {
            m_cutShort = true;
            return false;
        }
        m_seen.insert(*next);
        return true;
    }

    int pages() const { return m_pages; }
    // The walk ended at a repeated cursor or at the cap, not on the last page.
    bool cutShort() const { return m_cutShort; }

private:
    int m_maxPages;
    int m_pages = 0;
    bool m_cutShort = false;
    QSet<QString> m_seen;
};

} // namespace quillora
