#pragma once
// What the home screen keeps for each chat opened during its life: the composer text, the
// mention draft, the timeline (with the chat's realtime subscription) and the upload tray.
// Panes borrow them and never end them; only this object does: a closed chat's timeline and
// tray go, its text and mention draft stay until access to the chat is revoked (so closing a
// chat never loses unsent text), and everything left goes with the home screen.
//
// While the home screen lives, what is removed is ended after the current step (queued), so a
// pane built in the same frame never meets an ended object. The maps keep the order in which
// the chats were first opened, which is the order of the final disposal.

#include "core/util/ordered_map.h"
#include "features/home/presentation/home_services.h"

#include <QObject>
#include <QString>

namespace quillora {

class TextEditingModel;
class TimelineStore;
struct ChatListItem;

class PerChatResources {
public:
    explicit PerChatResources(HomeServices &services);
    ~PerChatResources();
    PerChatResources(const PerChatResources &) = delete;
    PerChatResources &operator=(const PerChatResources &) = delete;

    // The chat's timeline, made on first request: the realtime connection subscribes to the
    // chat first; hydrate() and load() then start in the same turn, neither awaited. Null once
    // disposed.
    TimelineStore *timelineFor(const ChatListItem &chat);
    // The chat's upload tray, made on first request; null (and nothing remembered) while no
    // uploads client is provided.
    QObject *uploadsFor(const ChatListItem &chat);
    // The chat's composer text, made empty on first request. Null once disposed.
    TextEditingModel *draftFor(const QString &chatId);
    // The chat's mention draft over draftFor(chatId), made on first request; null (and nothing
    // remembered) while the composer provides none.
    QObject *mentionDraftFor(const QString &chatId);
    // The timeline already made for the chat; never makes one.
    TimelineStore *openTimeline(const QString &chatId) const;

    // The chat closed: the realtime connection unsubscribes, the timeline and tray are ended
    // after the current step. Text and mention draft stay.
    void close(const QString &chatId);
    // Access to the chat ended: its mention draft and text are ended after the current step.
    void forget(const QString &chatId);
    // Ends everything held, at once: mention drafts, then texts, then timelines, then trays,
    // each group in the order the chats were first opened. Nothing is made afterwards.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    std::size_t timelineCount() const { return m_timelines.size(); }
    std::size_t draftCount() const { return m_drafts.size(); }
    std::size_t uploadCount() const { return m_uploads.size(); }
    std::size_t mentionDraftCount() const { return m_mentionDrafts.size(); }

private:
    HomeServices &m_services;
    OrderedMap<QString, TextEditingModel *> m_drafts;
    OrderedMap<QString, ChatPart> m_mentionDrafts;
    OrderedMap<QString, TimelineStore *> m_timelines;
    OrderedMap<QString, ChatPart> m_uploads;
    bool m_disposed = false;
};

} // namespace quillora
