/*
 * Drives the creation of a chat in one step or two: a title with an access type, then, for a
 * private chat, a page for picking people. act picks the coroutine by whether the member page is
 * open, and both end in create, which filters the ids and calls the chat store. rebuild derives
 * the people rows from the directory, the clock and the selection, and runs after changes in
 * either store or in the selection. The created signal goes out only once the store has returned a
 * row.
 */
#include "features/chats/presentation/new_chat_view_model.h"

#include "core/async/spawn.h"
#include "core/time/clock.h"
#include "core/util/trim_unicode.h"
#include "features/chats/data/chat_list_store.h"
#include "features/users/data/user_directory_store.h"

#include <QRandomGenerator>

namespace quillora {

QHash<int, QByteArray> NewChatPeopleModel::roleNames() const
{
    return {{UserIdRole, "userId"}, {UserRole, "user"}, {SelectedRole, "selected"},
            {OwnRole, "own"}, {NameRole, "name"}};
}

QVariant NewChatPeopleModel::valueOf(const NewChatPerson &person, int role) const
{
    switch (role) {
    case UserIdRole: return person.userId;
    case UserRole: return QVariant::fromValue(person.user);
    case SelectedRole: return person.selected;
    case OwnRole: return person.own;
    case NameRole: return person.user.title;
    }
    return {};
}

NewChatViewModel::NewChatViewModel(ChatListStore &chats, UserDirectoryStore &directory,
                                   CurrentUserId me, Clock &clock, Pick pick, QObject *parent)
    : QObject(parent), m_chats(&chats), m_directory(&directory), m_me(std::move(me)), m_clock(clock)
{
    const int count = static_cast<int>(kTitleHints.size());
    const int at = pick ? pick(count) : static_cast<int>(QRandomGenerator::global()->bounded(count));
    // The clamp covers an index from pick that is out of range: with 5 hints, 9 becomes 4 and -1
    // becomes 0. The list of hints must not be empty, since both bounded and clamp need a count of
    // at least 1.
    m_titleHint = kTitleHints.value(std::clamp(at, 0, count - 1));
    connect(&chats, &ChatListStore::changed, this, &NewChatViewModel::rebuild);
    connect(&directory, &UserDirectoryStore::changed, this, &NewChatViewModel::rebuild);
    rebuild();
}

NewChatViewModel::~NewChatViewModel()
{
    dispose();
}

void NewChatViewModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // The null signal and slot act as wildcards, so this cuts every connection from the store to
    // this object. The guarded pointer is tested because the store may be gone already.
    if (m_chats)
        disconnect(m_chats, nullptr, this, nullptr);
    if (m_directory)
        disconnect(m_directory, nullptr, this, nullptr);
}

void NewChatViewModel::setTitle(const QString &title)
{
    // The cut comes before the comparison, so typing past the limit yields the title already held
    // and raises no signal. left counts UTF-16 units, not visible characters.
    const QString limited = title.left(kTitleLimit);
    if (m_disposed || limited == m_title)
        return;
    m_title = limited;
    emit changed();
}

void NewChatViewModel::setAccessType(const QString &accessType)
{
    if (m_disposed || m_accessType == accessType)
        return;
    // Any other value is ignored and the earlier choice stays.
    if (accessType != QLatin1String("public") && accessType != QLatin1String("private"))
        return;
    m_accessType = accessType;
    emit changed();
}

bool NewChatViewModel::hasTitle() const
{
    return !trimUnicode(m_title).isEmpty();
}

bool NewChatViewModel::canContinue() const
{
    return hasTitle()
           && (m_accessType == QLatin1String("public") || m_accessType == QLatin1String("private"));
}

QString NewChatViewModel::submitLabel() const
{
    return m_accessType == QLatin1String("private") ? QStringLiteral("Далее")
                                                    : QStringLiteral("Создать");
}

bool NewChatViewModel::creating() const
{
    return m_chats && m_chats->creating();
}

QString NewChatViewModel::errorText() const
{
    return m_chats ? m_chats->createErrorText() : QString();
}

QStringList NewChatViewModel::selected() const
{
    QStringList ids;
    for (const QString &id : m_selected)
        ids << id;
    return ids;
}

QString NewChatViewModel::membersSubtitle() const
{
    // The signed-in user is counted too: when their id is known, the member page opens with
    // "Выбрано: 1".
    return QStringLiteral("Выбрано: %1").arg(m_selected.size());
}

// The signed-in user is no invitee, so a selection of only themselves gives false. While their id
// is unknown, any selected id counts.
bool NewChatViewModel::hasInvitees() const
{
    const std::optional<QString> own = me();
    for (const QString &id : m_selected) {
        if (!own || id != *own)
            return true;
    }
    return false;
}

QString NewChatViewModel::query() const
{
    return m_directory ? m_directory->query() : QString();
}

QString NewChatViewModel::peopleNotice() const
{
    // The shown rows are counted, not the directory's users: after a failed search rebuild has
    // emptied the rows, and only so does the search error below get its turn.
    if (!m_directory || m_people.rowCount() > 0)
        return QString();
    const UserDirectoryPhase phase = m_directory->phase();
    // Idle reads as loading, because shown starts the load from that phase.
    if (phase == UserDirectoryPhase::loading || phase == UserDirectoryPhase::idle
        || m_directory->searching())
        return QStringLiteral("Загружаем…");
    // A failed search is no empty result: its own text (the next change of the query searches
    // again).
    if (m_directory->isSearchActive() && m_directory->searchError())
        return *m_directory->searchError();
    if (m_directory->error())
        return *m_directory->error();
    return QStringLiteral("Сотрудники не найдены");
}

void NewChatViewModel::rebuild()
{
    if (m_disposed || !m_directory)
        return;
    const std::optional<QString> own = me();
    // One moment serves all rows, so their presence is measured against the same time.
    const Instant now = m_clock.now();
    std::vector<NewChatPerson> people;
    for (const WorkspaceUser &user : m_directory->users()) {
        NewChatPerson person;
        person.userId = user.id;
        person.user = UserRowView(user).row(now, m_directory->presenceStaleFor(user.id));
        person.own = own && *own == user.id;
        person.selected = m_selected.contains(user.id);
        people.push_back(std::move(person));
    }
    // A failed search keeps no stale results on screen.
    if (m_directory->isSearchActive() && m_directory->searchError() && !m_directory->searching())
        people.clear();
    // The rows go in before the signal, because peopleNotice depends on their count when QML reads
    // it again.
    m_people.show(std::move(people));
    emit changed();
}

void NewChatViewModel::shown()
{
    if (m_disposed || !m_directory)
        return;
    const UserDirectoryPhase phase = m_directory->phase();
    // A load already running or finished is not repeated; a failed one is tried again the next
    // time the screen is shown.
    if (phase == UserDirectoryPhase::idle || phase == UserDirectoryPhase::failed)
        spawn(m_directory->load(), "new chat directory");
}

void NewChatViewModel::act()
{
    if (m_disposed)
        return;
    if (m_membersOpen)
        spawn(createFromMembers(), "new chat members create");
    else
        spawn(primaryAction(), "new chat create");
}

void NewChatViewModel::back()
{
    if (m_disposed)
        return;
    // From the member page, back only returns to the first step. The selection and the search are
    // dropped, while the title and access type stay as entered.
    if (m_membersOpen) {
        m_membersOpen = false;
        m_selected.clear();
        if (m_directory && !m_directory->query().isEmpty())
            m_directory->setQuery(QString());
        rebuild();
        return;
    }
    emit closed();
}

void NewChatViewModel::toggle(const QString &userId)
{
    if (m_disposed || !m_membersOpen)
        return;
    const std::optional<QString> own = me();
    // The signed-in user's own row cannot be switched off, which keeps them selected from the
    // moment the page opens.
    if (own && *own == userId)
        return;
    // remove tells whether the id was there, so a selected person is dropped and any other is
    // added.
    if (!m_selected.remove(userId))
        m_selected.insert(userId);
    rebuild();
}

void NewChatViewModel::setQuery(const QString &text)
{
    if (!m_disposed && m_directory)
        m_directory->setQuery(text);
}

QCoro::Task<> NewChatViewModel::primaryAction()
{
    if (m_disposed || !canContinue() || creating())
        co_return;
    if (m_accessType == QLatin1String("private")) {
        // The member page: the signed-in user is selected from the start.
        m_selected.clear();
        if (const std::optional<QString> own = me())
            m_selected.insert(*own);
        m_membersOpen = true;
        rebuild();
        co_return;
    }
    QPointer self(this);
    const std::optional<QString> id = co_await create({});
    if (!self || m_disposed || !id)
        co_return;
    emit created(*id);
}

QCoro::Task<> NewChatViewModel::createFromMembers()
{
    if (m_disposed || !m_membersOpen || m_selected.isEmpty() || !membersActionEnabled())
        co_return;
    QPointer self(this);
    const std::optional<QString> id = co_await create(selected());
    // The page is tested again because back may have closed it during the wait; the new id is then
    // not announced.
    if (!self || m_disposed || !id || !m_membersOpen)
        co_return;
    m_membersOpen = false;
    rebuild();
    emit created(*id);
}

QCoro::Task<std::optional<QString>> NewChatViewModel::create(QStringList userIds)
{
    if (m_disposed || !m_chats || !canContinue() || creating())
        co_return std::nullopt;
    const std::optional<QString> own = me();
    QStringList memberIds;
    for (const QString &id : userIds) {
        // The own id is left out of the request: a selection of me, A and B sends A and B. A
        // private chat with nobody else left is not created.
        if (!own || id != *own)
            memberIds << id;
    }
    const bool isPrivate = m_accessType == QLatin1String("private");
    if (isPrivate && memberIds.isEmpty())
        co_return std::nullopt;
    if (!isPrivate)
        memberIds.clear();
    QPointer self(this);
    QPointer<ChatListStore> chats = m_chats;
    // The title and type are passed as temporaries that live until the await ends, so edits made
    // meanwhile do not alter the request.
    const ChatListItemPtr row =
        co_await chats->createGroup(trimUnicode(m_title), memberIds, QString(m_accessType));
    if (!self || m_disposed || !row)
        co_return std::nullopt;
    co_return std::optional<QString>(row->id);
}

} // namespace quillora

#include "moc_new_chat_view_model.cpp"
