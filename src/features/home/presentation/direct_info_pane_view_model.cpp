/*
 * Drives the information pane of a one-to-one chat. show() subscribes to the directory and the
 * chat list, makes the attachment store and starts loadContact(), which finds the person and hands
 * over to refreshContact() for a read from the server. Directory changes arrive through
 * onDependencyChanged(), which takes the directory's copy and may start another read. m_refreshing
 * lets one read run at a time, and m_rereadVersions remembers the versions already asked about.
 * dispose() sets a flag that the contact coroutines check when they resume.
 */
#include "features/home/presentation/direct_info_pane_view_model.h"

#include "core/async/spawn.h"
#include "core/time/clock.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/chat_list_store.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/data/users_api_exception.h"
#include "ui/kit/overlays.h"

namespace quillora {

DirectInfoPaneViewModel::DirectInfoPaneViewModel(InfoPaneServices services, ChatListItem row,
                                                 InfoPaneActions actions, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_row(std::move(row)),
      m_actions(std::move(actions))
{
}

DirectInfoPaneViewModel::~DirectInfoPaneViewModel()
{
    dispose();
}

void DirectInfoPaneViewModel::show()
{
    if (m_disposed || m_shown)
        return;
    m_shown = true;
    HomeServices &home = m_services.home;
    connect(&home.directory, &UserDirectoryStore::changed, this,
            &DirectInfoPaneViewModel::onDependencyChanged);
    connect(&home.chats, &ChatListStore::changed, this,
            &DirectInfoPaneViewModel::onDependencyChanged);
    // Fills m_contact from the directory without starting a read: m_loadStarted is still false, so
    // the first read is left to loadContact() below.
    onDependencyChanged();

    ChatListStore *chats = &home.chats;
    AuthRepository *auth = &home.auth;
    // The store gets no parent here, so dispose() is what ends and deletes it. Its callbacks
    // capture the chat list and auth pointers, not the pane, and so do not depend on the pane's
    // lifetime.
    m_attachments = new ChatAttachmentStore(
        m_row.id, home.chatsApi,
        // The chat may have ended: the list closes it and checks access as for a removal.
        [chats, id = m_row.id] { chats->mayHaveEnded(id); },
        [auth]() -> QCoro::Task<> { return auth->revalidate(); }, home.realtime,
        home.sessionToken);
    connect(m_attachments, &ChatAttachmentStore::changed, this, &DirectInfoPaneViewModel::changed);
    m_loadStarted = true;
    emit changed();
    spawn(loadContact(), "direct pane contact");
}

void DirectInfoPaneViewModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (ChatAttachmentStore *attachments = m_attachments) {
        attachments->dispose();
        // Deletion waits for the event loop, so a dispose() reached from one of the store's own
        // signals does not destroy it while its code is still running.
        attachments->deleteLater();
    }
}

ChatListItem DirectInfoPaneViewModel::row() const
{
    const ChatListItemPtr listed = m_services.home.chats.byId(m_row.id);
    return listed ? *listed : m_row;
}

std::optional<WorkspaceUser> DirectInfoPaneViewModel::contact() const
{
    return m_contactGone ? std::nullopt : m_contact;
}

QString DirectInfoPaneViewModel::contactName() const
{
    const auto person = contact();
    if (!person)
        return {};
    // Falls back only where a value is absent: a display name that is set but empty is returned as
    // it is, and the email is not used.
    return person->displayName.value_or(person->email.value_or(QString()));
}

bool DirectInfoPaneViewModel::muted() const
{
    return row().mutedAt(m_services.home.clock.now());
}

void DirectInfoPaneViewModel::onDependencyChanged()
{
    if (m_disposed)
        return;
    // Once a read has found the person gone, the directory is ignored until retry() clears the
    // flag; otherwise a leftover entry would bring the contact back.
    if (!m_contactGone) {
        if (auto listed = m_services.home.directory.colleagueForDirectChat(m_row.id))
            m_contact = std::move(listed);
        // Once per version: a server answering older keeps the directory's copy on screen.
        if (m_loadStarted && m_contact && m_contact->profileVersion > m_knownVersion
            && !m_refreshing && mayReread(m_contact->profileVersion))
            spawn(refreshContact(*m_contact), "direct pane contact refresh");
    }
    emit changed();
}

QCoro::Task<> DirectInfoPaneViewModel::loadContact(bool retry)
{
    if (m_disposed)
        co_return;
    if (retry) {
        m_contactGone = false;
        m_loading = true;
        m_error.reset();
        emit changed();
    }
    UserDirectoryStore &directory = m_services.home.directory;
    std::optional<WorkspaceUser> person = directory.colleagueForDirectChat(m_row.id);
    if (!person) {
        QPointer self(this);
        person = co_await directory.findColleagueForDirectChat(m_row.id, m_row.title);
        if (!self || m_disposed)
            co_return;
    }
    if (!person) {
        m_loading = false;
        m_error = kLoadFailedText;
        emit changed();
        co_return;
    }
    // onDependencyChanged() may already have stored this same person and version; a second
    // changed() is then not needed.
    const bool same = m_contact && m_contact->id == person->id
                      && m_contact->profileVersion == person->profileVersion;
    if (!same) {
        m_contact = person;
        emit changed();
    }
    // Called without the mayReread() test, so a retry reads a version again even though the failed
    // attempt left it in m_rereadVersions.
    co_await refreshContact(*person);
}

QCoro::Task<> DirectInfoPaneViewModel::refreshContact(WorkspaceUser user)
{
    if (m_disposed || m_refreshing)
        co_return;
    // Both are set before the await: onDependencyChanged() then starts no second read, and the
    // version counts as asked about even if the read fails.
    m_refreshing = user.profileVersion;
    m_rereadVersions.insert(user.profileVersion);
    UserDirectoryStore &directory = m_services.home.directory;
    QPointer self(this);
    std::optional<WorkspaceUser> reread;
    bool failed = false;
    try {
        reread = co_await directory.reread(user.id);
    } catch (const UsersApiException &) {
        failed = true;
    }
    if (!self || m_disposed)
        co_return;
    m_refreshing.reset();
    if (failed) {
        m_loading = false;
        m_error = kRefreshFailedText;
        emit changed();
        co_return;
    }
    // An empty answer without an exception means the person is gone, not that loading failed, so
    // the error is cleared and the contact dropped.
    if (!reread) {
        m_contactGone = true;
        m_loading = false;
        m_error.reset();
        m_contact.reset();
        emit changed();
        co_return;
    }
    // The directory may have moved on during the read, so the newer of the two copies is shown; on
    // equal versions the server's answer wins.
    WorkspaceUser shown = *reread;
    if (auto listed = directory.colleagueForDirectChat(m_row.id);
        listed && listed->profileVersion > reread->profileVersion)
        shown = *listed;
    m_contact = shown;
    m_contactGone = false;
    m_loading = false;
    m_error.reset();
    // Holds what the server answered, not what is shown, so a newer directory copy still counts as
    // ahead of it.
    m_knownVersion = reread->profileVersion;
    emit changed();
    // Example: a read for version 5 answers 4 while the directory holds 5. Version 5 is shown, but
    // it is already in m_rereadVersions, so reading stops. Had the directory reached 6 meanwhile,
    // 6 would be read next.
    if (shown.profileVersion > m_knownVersion && mayReread(shown.profileVersion))
        co_await refreshContact(shown);
}

QCoro::Task<> DirectInfoPaneViewModel::toggleMute()
{
    if (m_disposed)
        co_return;
    Overlays &overlays = m_services.home.overlays;
    const std::optional<QString> failure =
        co_await m_services.home.chats.setMuted(m_row.id, !muted());
    if (failure)
        overlays.showToast(*failure, AppToastTone::Failure);
}

QCoro::Task<std::optional<QString>> DirectInfoPaneViewModel::archive()
{
    if (m_disposed)
        co_return std::nullopt;
    const QString chatId = m_row.id;
    // Copied into the coroutine frame so that a successful archive still reaches the home when the
    // pane was destroyed during the await. The second argument tells archiving (true) from
    // deletion (false).
    const auto hidden = m_actions.chatHidden;
    std::optional<QString> failure = co_await m_services.home.chats.setArchived(chatId, true);
    if (!failure && hidden)
        hidden(chatId, true);
    co_return failure;
}

QCoro::Task<std::optional<QString>> DirectInfoPaneViewModel::deleteChat()
{
    if (m_disposed)
        co_return std::nullopt;
    const QString chatId = m_row.id;
    const auto hidden = m_actions.chatHidden;
    std::optional<QString> failure = co_await m_services.home.chats.deleteChat(chatId);
    if (!failure && hidden)
        hidden(chatId, false);
    co_return failure;
}

void DirectInfoPaneViewModel::retry()
{
    spawn(loadContact(true), "direct pane contact retry");
}

void DirectInfoPaneViewModel::toggleMuteNow()
{
    spawn(toggleMute(), "direct pane mute");
}

void DirectInfoPaneViewModel::close()
{
    if (!m_disposed && m_actions.close)
        m_actions.close();
}

void DirectInfoPaneViewModel::searchThisChat()
{
    if (!m_disposed && m_actions.searchThisChat)
        m_actions.searchThisChat();
}

void DirectInfoPaneViewModel::openMessage(const QString &messageId)
{
    if (!m_disposed && m_actions.openMessage)
        m_actions.openMessage(messageId);
}

} // namespace quillora

#include "moc_direct_info_pane_view_model.cpp"
