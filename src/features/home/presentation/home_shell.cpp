// HomeViewModel: the layout of the offered width, the sections of the rail and the bottom bar,
// leaving compact pages, the chats section's combined search and the chat list pane's inputs.

#include "features/home/presentation/home_view_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/gazebos/call/gazebo_call_control.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/messages/data/message_search_store.h"
#include "features/messages/data/timeline_store.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/domain/contact_order.h"
#include "ui/kit/overlay_requests.h"
#include "ui/kit/swipe_back_state.h"

#include <algorithm>
#include <limits>

namespace quillora {

namespace {

// Limits a 64-bit counter to 0 … the int maximum before narrowing it.
int asCount(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

// --- layout ------------------------------------------------------------------------------------

bool HomeViewModel::isAdministrator() const
{
    const SessionContext *context = contextOf(m_services.auth.state());
    return context
           && (context->role == QStringLiteral("owner") || context->role == QStringLiteral("admin"));
}

bool HomeViewModel::compact() const
{
    return isCompactWidth(m_windowWidth);
}

double HomeViewModel::sidebarMaximumWidth() const
{
    return sidebarMaximum(m_windowWidth);
}

// The stored width itself is not changed, so a wider window brings it back. With 400 stored, a 700
// window allows 700 − 58 − 320 = 322 and shows 322; a 1000 window allows the ceiling of 440 and
// shows 400 again.
double HomeViewModel::shownSidebarWidth() const
{
    return sidebarWidthFor(m_sidebarWidth, m_windowWidth);
}

bool HomeViewModel::pageOpen() const
{
    return isPageOpen(compact(), hasSelectedRow(), m_openingContact.has_value(), m_pane);
}

bool HomeViewModel::conversationPage() const
{
    return isConversationPage(compact(), hasSelectedRow(), m_pane);
}

// Gathers the state the pane rules decide from. The row is fetched once, so hasRow and rowIsDirect
// describe the same row; rowIsDirect is false without one.
PaneInputs HomeViewModel::paneInputs() const
{
    const ChatListItemPtr row = selectedRow();
    PaneInputs in;
    in.pane = m_pane;
    in.section = m_section;
    in.hasRow = row != nullptr;
    in.rowIsDirect = row && row->kind == ChatKind::direct;
    in.openingContact = m_openingContact.has_value();
    return in;
}

// The key changes with the selected row, and is "compact-root" when there is none.
QString HomeViewModel::compactPageKey() const
{
    const ChatListItemPtr row = selectedRow();
    return QStringLiteral("compact-") + (row ? row->id : QStringLiteral("root"));
}

// Passed on as raw 64-bit values; railBadgeFor limits them.
RailCounters HomeViewModel::railCounters() const
{
    const ChatListStore &chats = m_services.chats;
    return {chats.totalUnread(), chats.totalMentions(), chats.threadsUnread(),
            chats.threadsMentions()};
}

int HomeViewModel::chatsUnread() const
{
    return asCount(m_services.chats.totalUnread());
}

int HomeViewModel::chatsMentions() const
{
    return asCount(m_services.chats.totalMentions());
}

int HomeViewModel::threadsUnread() const
{
    return asCount(m_services.chats.threadsUnread());
}

int HomeViewModel::threadsMentions() const
{
    return asCount(m_services.chats.threadsMentions());
}

bool HomeViewModel::miniCallShown() const
{
    // Without a call the defaults stand: no gazebo, and idle or leaving, which keeps the overlay
    // hidden.
    MiniCallInputs in;
    in.callPageOpen = m_callPageOpen;
    in.hasCall = m_call != nullptr;
    if (m_call) {
        in.hasCurrentGazebo = m_call->currentGazebo().has_value();
        const GazeboCallPhase phase = m_call->phase();
        in.idleOrLeaving = phase == GazeboCallPhase::idle || phase == GazeboCallPhase::leaving;
    }
    in.compact = compact();
    in.section = m_section;
    return isMiniCallOverlayShown(in);
}

double HomeViewModel::miniCallTop(double topPadding) const
{
    return miniCallOverlayTop(topPadding, m_section, hasSelectedRow(), m_pane);
}

std::optional<QString> HomeViewModel::archivedLabel() const
{
    if (!m_archive)
        return std::nullopt;
    // Qualified, because the member of the same name hides the free function here.
    return quillora::archivedLabel(m_archive->phase(),
                                   static_cast<qsizetype>(m_archive->items().size()),
                                   m_archive->hasMore());
}

QString HomeViewModel::threadHint() const
{
    return howToBeginAThread(isSoftKeyboardPlatform());
}

std::optional<ChatListOutgoingStatus> HomeViewModel::outgoingStatusOf(const ChatListItem &row) const
{
    // Stays empty when the row's chat has no open timeline or the timeline holds no messages; the
    // mark then comes from the row's own receipt.
    std::optional<TimelineTail> tail;
    if (TimelineStore *timeline = m_resources.openTimeline(row.id)) {
        const QList<Message> &messages = timeline->messages();
        if (!messages.isEmpty()) {
            const Message &last = messages.last();
            tail = TimelineTail{timeline->isMine(last), last.delivery, last.id,
                                timeline->receiptOf(last)};
        }
    }
    return outgoingStatus(row, ownUserId(), tail);
}

// --- sections and pages ------------------------------------------------------------------------

void HomeViewModel::selectSection(RailItem section)
{
    if (m_disposed)
        return;
    // Refused before any state changes, so the current section stays.
    if (section == RailItem::bots && !isAdministrator())
        return;
    m_section = section;
    if (section == RailItem::bots) {
        m_pane = HomePane::bots;
        m_selectedChatId.reset();
        // A contact still being opened is decided before the bots pane in the wide layout, so it
        // would cover it if it were kept.
        m_openingContact.reset();
    } else if (m_pane == HomePane::bots) {
        m_pane = HomePane::conversation;
    }
    rebuild();
    // Prewarming is asked for on each visit, but the list is loaded only if it is neither loaded
    // nor loading.
    if (section == RailItem::calls && m_services.gazebos) {
        GazeboStore &gazebos = *m_services.gazebos;
        spawn(gazebos.prewarm(), "gazebo prewarm");
        if (!gazebos.isLoading() && !gazebos.isLoaded())
            spawn(gazebos.load(), "gazebo load");
    }
}

// A name that matches no section is ignored.
void HomeViewModel::selectSection(const QString &sectionName)
{
    if (const std::optional<RailItem> section = fromName<RailItem>(sectionName))
        selectSection(*section);
}

// Goes back one level per call: from a chat's information pane the first call returns to the
// conversation, and the second clears the selection and shows the list.
void HomeViewModel::closeCompactPage()
{
    if (m_disposed)
        return;
    if (m_pane == HomePane::conversation) {
        m_selectedChatId.reset();
        m_openingContact.reset();
    } else {
        m_pane = HomePane::conversation;
    }
    rebuild();
}

void HomeViewModel::animateCompactBack()
{
    if (m_disposed)
        return;
    // With a swipe page present only its closing is started here, and the pane and selection are
    // not yet touched; without one the page closes at once.
    if (m_swipeBack->page())
        m_swipeBack->close();
    else
        closeCompactPage();
}

// Returns true when the back request was used up. That includes a guard that refuses: the page
// stays open, yet the request must not be passed on.
bool HomeViewModel::systemBack()
{
    if (m_disposed || !pageOpen())
        return false;
    if (m_backGuardOwner && m_backGuard && !m_backGuard())
        return true;
    animateCompactBack();
    return true;
}

// There is one guard at a time, and a new one replaces it. It is asked only while its owner is
// set, so a null owner switches it off.
void HomeViewModel::setBackGuard(QObject *owner, std::function<bool()> guard)
{
    m_backGuardOwner = owner;
    m_backGuard = std::move(guard);
}

// An empty position removes the entry, so keptScroll answers with an empty string both for a
// cleared key and for an unknown one.
void HomeViewModel::keepScroll(const QString &key, const QString &position)
{
    if (position.isEmpty())
        m_keptScroll.remove(key);
    else
        m_keptScroll.insert(key, position);
}

QString HomeViewModel::keptScroll(const QString &key) const
{
    return m_keptScroll.value(key);
}

void HomeViewModel::setCombinedQuery(const QString &text)
{
    if (m_disposed)
        return;
    m_services.directory.setQuery(text);
    messageSearch().ask(text);
    // Raised for blank text too, so clearing the field cancels a page load still queued. If "a"
    // and "ab" arrive in the same turn as generations 1 and 2, both queued calls run, but the
    // first finds 2 and returns; only the second loads.
    const quint64 generation = ++m_searchGeneration;
    if (trimUnicode(text).isEmpty())
        return;
    // Once the current edits are through: a text replaced within the same turn loads nothing.
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (m_disposed || generation != m_searchGeneration)
                return;
            spawn(m_services.chats.loadAllPages(), "chat list pages");
        },
        Qt::QueuedConnection);
}

} // namespace quillora
