/*
 * Builds, hands out and ends the objects kept per chat id. The four getters share one pattern:
 * refuse once disposed, return the entry already held, else build one and store it for the next
 * request. A timeline is wired to the shared services through callbacks that look up the user and
 * names when they are called. Closing or forgetting a chat takes its entries out of the maps at
 * once and queues their ending, so a later request builds a fresh object while the old one still
 * waits.
 */
#include "features/home/presentation/per_chat_resources.h"

#include "core/async/spawn.h"
#include "core/util/text_editing_model.h"
#include "core/util/trim_unicode.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/data/chat_list_store.h"
#include "features/messages/data/timeline_store.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/users/data/user_directory_store.h"

#include <QCoreApplication>
#include <QPointer>

namespace quillora {

namespace {

// Runs `step` after the current one, from the event loop.
void afterCurrentStep(std::function<void()> step)
{
    // The application object is the context, so the step still runs if the resources are destroyed
    // before its turn. A step must therefore carry what it needs and never capture `this`.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step),
                              Qt::QueuedConnection);
}

void endPart(ChatPart &part)
{
    // Either half may be missing. The callback goes first, while the object has not yet been
    // scheduled for deletion.
    if (part.end)
        part.end();
    if (part.object)
        part.object->deleteLater();
}

void endTimeline(TimelineStore *timeline)
{
    // Disposed at once but deleted from the event loop, so a call still on the stack does not
    // return into a freed store.
    timeline->dispose();
    timeline->deleteLater();
}

void endText(TextEditingModel *text)
{
    text->deleteLater();
}

// The name a timeline shows for a person: the signed-in user's own display name or e-mail,
// else the directory's title of the person.
std::optional<QString> displayNameOf(const QString &userId, AuthRepository &auth,
                                     const QPointer<UserDirectoryStore> &directory)
{
    // An empty id never counts as the signed-in user. Blank fields are passed over: a display name
    // of only spaces trims to nothing, so the e-mail is tried, and if that is blank too, the
    // directory.
    if (const SessionContext *context = contextOf(auth.state());
        context && !context->user.id.isEmpty() && context->user.id == userId) {
        const QString name = trimUnicode(context->user.displayName.value_or(QString()));
        if (!name.isEmpty())
            return name;
        const QString email = trimUnicode(context->user.email.value_or(QString()));
        if (!email.isEmpty())
            return email;
    }
    if (!directory)
        return std::nullopt;
    if (const auto user = directory->user(userId))
        return user->title();
    return std::nullopt;
}

} // namespace

PerChatResources::PerChatResources(HomeServices &services) : m_services(services) {}

PerChatResources::~PerChatResources()
{
    dispose();
}

TimelineStore *PerChatResources::timelineFor(const ChatListItem &chat)
{
    if (m_disposed)
        return nullptr;
    if (TimelineStore **found = m_timelines.find(chat.id))
        return *found;
    // The chat's events must flow before the store starts following the connection.
    m_services.realtime.subscribeToChat(chat.id);

    const TimelineCacheScope scope =
        m_services.cacheScope ? m_services.cacheScope() : TimelineCacheScope{};
    // The callbacks keep this plain pointer, so the repository must outlive the timelines. The
    // directory is held through a QPointer instead, and names from it become none once it is gone.
    AuthRepository *auth = &m_services.auth;
    QPointer<UserDirectoryStore> directory(&m_services.directory);
    TimelineStoreInputs inputs;
    inputs.chatId = chat.id;
    inputs.parentChatId = chat.parentChatId(); // none unless a thread
    inputs.cache = scope.timelineCache;
    inputs.currentUserId = [auth] { return auth->knownUserId().value_or(QString()); };
    inputs.sessionToken = m_services.sessionToken;
    inputs.nameOf = [auth, directory](const QString &userId) {
        return displayNameOf(userId, *auth, directory);
    };
    inputs.onSessionInvalid = [auth] { spawn(auth->revalidate(), "timeline revalidate"); };
    inputs.chatList = &m_services.chats.timelineHooks();
    inputs.sounds = m_services.sounds;
    inputs.reactionCatalogue = m_services.reactions;
    inputs.durableOutbox = scope.durableOutbox;
    inputs.outbox = scope.outbox;
    // With no durable outbox at this point, the store gets a way to ask the scope again later. The
    // function is copied, so the callback does not depend on this object.
    if (!scope.durableOutbox && m_services.cacheScope) {
        inputs.attachedDurableOutbox = [cacheScope = m_services.cacheScope] {
            return cacheScope().durableOutbox;
        };
    }

    auto *timeline = new TimelineStore(m_services.messages, m_services.realtime,
                                       m_services.clock, std::move(inputs));
    // Stored before the two tasks start, so a request for the same chat made while they run finds
    // this store instead of making a second one.
    m_timelines.insert(chat.id, timeline);
    spawn(timeline->hydrate(), "timeline hydrate");
    spawn(timeline->load(), "timeline load");
    return timeline;
}

QObject *PerChatResources::uploadsFor(const ChatListItem &chat)
{
    if (m_disposed)
        return nullptr;
    if (const ChatPart *found = m_uploads.find(chat.id))
        return found->object;
    if (!m_services.uploadTray)
        return nullptr;
    ChatPart tray = m_services.uploadTray(chat);
    // Copied out first, because the next line moves the tray into the map.
    QObject *object = tray.object;
    m_uploads.insert(chat.id, std::move(tray));
    return object;
}

TextEditingModel *PerChatResources::draftFor(const QString &chatId)
{
    if (m_disposed)
        return nullptr;
    if (TextEditingModel **found = m_drafts.find(chatId))
        return *found;
    auto *text = new TextEditingModel();
    m_drafts.insert(chatId, text);
    return text;
}

QObject *PerChatResources::mentionDraftFor(const QString &chatId)
{
    if (m_disposed)
        return nullptr;
    if (const ChatPart *found = m_mentionDrafts.find(chatId))
        return found->object;
    if (!m_services.mentionDraft)
        return nullptr;
    // draftFor() cannot return null here, since disposal was ruled out above; it makes the text if
    // the chat has none yet.
    ChatPart draft = m_services.mentionDraft(chatId, *draftFor(chatId));
    QObject *object = draft.object;
    m_mentionDrafts.insert(chatId, std::move(draft));
    return object;
}

TimelineStore *PerChatResources::openTimeline(const QString &chatId) const
{
    const auto found = m_timelines.value(chatId);
    return found ? *found : nullptr;
}

void PerChatResources::close(const QString &chatId)
{
    // Done even when the chat has neither a timeline nor a tray.
    m_services.realtime.unsubscribeFromChat(chatId);
    auto timeline = m_timelines.take(chatId);
    auto tray = m_uploads.take(chatId);
    if (!timeline && !tray)
        return;
    afterCurrentStep([timeline, tray]() mutable {
        if (timeline)
            endTimeline(*timeline);
        if (tray)
            endPart(*tray);
    });
}

void PerChatResources::forget(const QString &chatId)
{
    auto mentionDraft = m_mentionDrafts.take(chatId);
    auto text = m_drafts.take(chatId);
    if (!mentionDraft && !text)
        return;
    afterCurrentStep([mentionDraft, text]() mutable {
        // The mention draft was built over the text, so it ends before it.
        if (mentionDraft)
            endPart(*mentionDraft);
        if (text)
            endText(*text);
    });
}

void PerChatResources::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is ended, so a request made from an end callback gets null and adds
    // nothing to the maps being walked.
    m_disposed = true;
    // Mention drafts follow the texts, so they go first.
    for (auto &[chatId, draft] : m_mentionDrafts)
        endPart(draft);
    for (auto &[chatId, text] : m_drafts)
        endText(text);
    for (auto &[chatId, timeline] : m_timelines)
        endTimeline(timeline);
    for (auto &[chatId, tray] : m_uploads)
        endPart(tray);
}

} // namespace quillora
