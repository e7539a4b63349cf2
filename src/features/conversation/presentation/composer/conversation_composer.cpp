#include "features/conversation/presentation/composer/conversation_composer.h"

#include "core/async/spawn.h"
#include "core/util/text_editing_model.h"
#include "features/attachments/data/attachment_upload_store.h"
#include "features/chats/data/chats_api_exception.h"
#include "features/conversation/presentation/composer/link_preview_draft.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/conversation/presentation/composer/message_composer_model.h"
#include "features/conversation/presentation/composer/message_editor.h"
#include "features/messages/data/mention_candidates_store.h"
#include "features/messages/data/timeline_store.h"
#include "features/typing/data/typing_store.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/data/users_api_exception.h"
#include "features/users/presentation/user_profile_card.h"
#include "features/users/presentation/user_row_view.h"
#include "ui/kit/overlays.h"

namespace quillora {

namespace {

// The Lucide "send" glyph of the writing strip's button.
constexpr int kSendGlyph = 0xE152;

} // namespace

QString ConversationComposer::conflictText()
{
    return QStringLiteral("Сообщение изменили в другом месте. Сохраните ещё раз, чтобы заменить "
                          "их текст своим.");
}

QString ConversationComposer::refusedText()
{
    return QStringLiteral("Не удалось отправить — текст вернули в поле, попробуйте ещё раз");
}

ConversationComposer::ConversationComposer(const ConversationInputs &inputs,
                                           std::function<bool()> mounted, QObject *parent)
    : QObject(parent), m_inputs(inputs), m_mounted(std::move(mounted))
{
    bindLinkPreview();
    makeDraftComposer();
    followMentions();
    refreshCanSendEmpty();
}

ConversationComposer::~ConversationComposer()
{
    dispose();
}

// In the view's order: the mention listener, the link preview draft, the candidates, the
// editor.
void ConversationComposer::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_followedMentions)
        disconnect(m_followedMentions, nullptr, this, nullptr);
    disconnect(m_uploadsConnection);
    if (m_linkPreview) {
        m_linkPreview->dispose();
        m_linkPreview->deleteLater();
        m_linkPreview = nullptr;
    }
    if (m_candidates)
        m_candidates->dispose();
    if (m_editor) {
        m_editor->dispose();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    if (m_editComposer)
        m_editComposer->dispose();
    if (m_draftComposer)
        m_draftComposer->dispose();
}

void ConversationComposer::inputsChanged(const ConversationInputs &before)
{
    if (m_disposed)
        return;
    if (before.mentions != m_inputs.mentions)
        followMentions();
    const bool newText = before.draft != m_inputs.draft;
    if (newText || before.timeline != m_inputs.timeline)
        bindLinkPreview();
    if (newText || before.uploads != m_inputs.uploads || before.mentions != m_inputs.mentions
        || before.timeline != m_inputs.timeline) {
        makeDraftComposer();
        if (!m_editor)
            emit composerChanged();
    }
    if (before.uploads != m_inputs.uploads)
        refreshCanSendEmpty();
    emit changed();
}

void ConversationComposer::bindLinkPreview()
{
    if (m_linkPreview) {
        m_linkPreview->dispose();
        m_linkPreview->deleteLater();
        m_linkPreview = nullptr;
    }
    TextEditingModel *draft = m_inputs.draft;
    if (!draft || !m_inputs.clock)
        return;
    QPointer<TimelineStore> timeline = m_inputs.timeline;
    m_linkPreview = new LinkPreviewDraft(
        *draft,
        [timeline](QUrl link) -> QCoro::Task<std::optional<LinkPreviewMetadata>> {
            if (!timeline)
                co_return std::nullopt;
            auto answer = co_await timeline->previewLink(link);
            co_return answer;
        },
        *m_inputs.clock, this);
}

void ConversationComposer::makeDraftComposer()
{
    if (m_draftComposer) {
        m_draftComposer->dispose();
        m_draftComposer->deleteLater();
        m_draftComposer = nullptr;
    }
    if (!m_inputs.draft)
        return;
    QPointer self(this);
    MessageComposerHooks hooks;
    hooks.onSend = [self](QString text, QList<MentionSpan> spans,
                          bool suppressed) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        const bool accepted = co_await self->send(text, spans, suppressed);
        co_return accepted;
    };
    const QString chatId = m_inputs.chat ? m_inputs.chat->id : QString();
    QPointer<TypingStore> typing = m_inputs.typing;
    if (typing) {
        hooks.onTyping = [typing, chatId] {
            if (typing)
                typing->typingIn(chatId);
        };
        hooks.onStoppedTyping = [typing, chatId] {
            if (typing)
                typing->stoppedTypingIn(chatId);
        };
    }
    if (uploads()) {
        hooks.onPasteFiles = [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            const bool taken = co_await self->pasteFiles();
            co_return taken;
        };
    }
    hooks.mentionPanelClaimsEnter = [self] { return self && self->mentionPanelClaimsEnter(); };
    MessageComposerModel::Config config;
    config.controller = m_inputs.draft;
    config.mentionDraft = mentions();
    config.linkPreview = m_linkPreview;
    config.sendLabel = QStringLiteral("Отправить");
    config.sendIcon = kSendGlyph;
    config.clearsOnSend = true;
    config.canSendEmpty = uploads() && uploads()->canRequestSend();
    config.enabled = true;
    m_draftComposer = new MessageComposerModel(std::move(config), std::move(hooks), this);
}

void ConversationComposer::refreshCanSendEmpty()
{
    disconnect(m_uploadsConnection);
    if (AttachmentUploadStore *tray = uploads()) {
        m_uploadsConnection = connect(tray, &AttachmentUploadStore::changed, this, [this] {
            if (m_draftComposer && uploads())
                m_draftComposer->setCanSendEmpty(uploads()->canRequestSend());
        });
    }
    if (m_draftComposer)
        m_draftComposer->setCanSendEmpty(uploads() && uploads()->canRequestSend());
}

AttachmentUploadStore *ConversationComposer::uploads() const
{
    return qobject_cast<AttachmentUploadStore *>(m_inputs.uploads);
}

MentionDraft *ConversationComposer::mentions() const
{
    return qobject_cast<MentionDraft *>(m_inputs.mentions);
}

MessageComposerModel *ConversationComposer::composer() const
{
    return m_editor ? m_editComposer : m_draftComposer;
}

QString ConversationComposer::composerKey() const
{
    return m_editor ? QStringLiteral("composer-edit-") + m_editor->message().id
                    : QStringLiteral("composer-draft");
}

bool ConversationComposer::hasAttach() const
{
    return uploads() != nullptr;
}

bool ConversationComposer::hasGif() const
{
    return m_inputs.gifs != nullptr;
}

bool ConversationComposer::hasReply() const
{
    return !m_editor && m_inputs.timeline && m_inputs.timeline->replyingTo().has_value();
}

QString ConversationComposer::replySender() const
{
    if (!hasReply())
        return {};
    const Message &target = *m_inputs.timeline->replyingTo();
    if (m_inputs.timeline->isMine(target))
        return QStringLiteral("Вы");
    if (m_inputs.directory && !target.senderId.isEmpty())
        if (const auto user = m_inputs.directory->user(target.senderId))
            return user->title();
    return {};
}

QString ConversationComposer::replyPreview() const
{
    return hasReply() ? m_inputs.timeline->replyingTo()->content.display() : QString();
}

QString ConversationComposer::editPreview() const
{
    return m_editor ? m_editor->message().content.display() : QString();
}

QString ConversationComposer::editError() const
{
    return m_editor ? m_editor->error().value_or(QString()) : QString();
}

bool ConversationComposer::editSaving() const
{
    return m_editor && m_inputs.timeline && m_inputs.timeline->isEditing(m_editor->message());
}

void ConversationComposer::timelineChanged()
{
    if (m_disposed)
        return;
    if (m_editComposer)
        m_editComposer->setEnabled(!editSaving());
    emit changed();
}

void ConversationComposer::recheckLinkPreview()
{
    if (m_linkPreview)
        m_linkPreview->recheck();
}

void ConversationComposer::toast(const QString &text)
{
    if (m_inputs.overlays)
        m_inputs.overlays->showToast(text, AppToastTone::Failure);
}

// --- mentions -----------------------------------------------------------------------------------

void ConversationComposer::followMentions()
{
    if (m_followedMentions)
        disconnect(m_followedMentions, nullptr, this, nullptr);
    m_followedMentions = mentions();
    if (m_followedMentions)
        connect(m_followedMentions, &MentionDraft::changed, this,
                &ConversationComposer::onMentionQueryChanged);
}

void ConversationComposer::onMentionQueryChanged()
{
    if (m_disposed)
        return;
    MentionDraft *draft = mentions();
    if (draft && draft->hasQuery() && !m_candidates) {
        QPointer self(this);
        if (m_inputs.chat && m_inputs.chat->kind == ChatKind::direct) {
            m_candidates = MentionCandidatesStore::direct(
                [self]() -> QCoro::Task<std::optional<MentionCandidate>> {
                    if (!self)
                        co_return std::nullopt;
                    auto colleague = co_await self->directColleague();
                    co_return colleague;
                });
        } else {
            auto load = m_inputs.loadMembers;
            m_candidates = MentionCandidatesStore::roster(
                [load](std::optional<QString> cursor) -> QCoro::Task<MentionRosterPage> {
                    MentionRosterPage page;
                    if (!load)
                        co_return page;
                    const ChatMemberPage members = co_await load(cursor);
                    for (const ChatMember &member : members.items)
                        page.members.append({member.userId, member.displayName, member.avatarUrl});
                    page.nextCursor = members.nextCursor;
                    co_return page;
                });
        }
        connect(m_candidates.get(), &MentionCandidatesStore::changed, this,
                [this] { emit mentionsChanged(); });
    }
    if (draft && draft->hasQuery() && m_candidates)
        spawn(m_candidates->ensureLoaded(), "mention candidates");
    m_mentionIndex = 0;
    emit mentionsChanged();
}

QCoro::Task<std::optional<MentionCandidate>> ConversationComposer::directColleague()
{
    QPointer self(this);
    std::optional<WorkspaceUser> user = m_inputs.colleague;
    if (!user && m_inputs.directory && m_inputs.chat) {
        QPointer<UserDirectoryStore> directory = m_inputs.directory;
        const QString chatId = m_inputs.chat->id;
        const QString title = m_inputs.chat->title;
        if (directory->phase() == UserDirectoryPhase::idle)
            co_await directory->load();
        if (!self || !directory)
            co_return std::nullopt;
        user = co_await directory->findColleagueForDirectChat(chatId, title);
    }
    if (!user)
        co_return std::nullopt;
    co_return MentionCandidate{user->id, user->title(), user->avatarUrl};
}

bool ConversationComposer::mentionPanelShown() const
{
    const MentionDraft *draft = mentions();
    return m_candidates && draft && draft->hasQuery()
           && !m_candidates->matches(draft->queryText()).isEmpty();
}

QVariantList ConversationComposer::mentionRows() const
{
    QVariantList rows;
    const MentionDraft *draft = mentions();
    if (!m_candidates || !draft || !draft->hasQuery())
        return rows;
    for (const MentionCandidate &candidate : m_candidates->matches(draft->queryText())) {
        std::optional<WorkspaceUser> user;
        if (m_inputs.directory)
            user = m_inputs.directory->user(candidate.id);
        QVariantMap row;
        row[QStringLiteral("id")] = candidate.id;
        row[QStringLiteral("title")] = candidate.title;
        row[QStringLiteral("initials")] = user ? UserRowView(*user).initials() : candidate.initials();
        const std::optional<QString> avatar = user ? user->avatarUrl : candidate.avatarUrl;
        row[QStringLiteral("avatarUrl")] = avatar.value_or(QString());
        row[QStringLiteral("online")] = user && user->presence == PresenceStatus::online;
        rows.append(row);
    }
    return rows;
}

bool ConversationComposer::mentionPanelClaimsEnter() const
{
    return mentionPanelShown();
}

void ConversationComposer::pickMention(int index)
{
    MentionDraft *draft = mentions();
    if (!m_candidates || !draft || !draft->hasQuery())
        return;
    const QList<MentionCandidate> matches = m_candidates->matches(draft->queryText());
    if (matches.isEmpty())
        return;
    const MentionCandidate &candidate = matches.at(std::clamp(index, 0, int(matches.size()) - 1));
    draft->pick(candidate.title, candidate.id);
    emit focusComposer();
}

bool ConversationComposer::onComposerKey(int key, int modifiers)
{
    Q_UNUSED(modifiers);
    if (m_disposed)
        return false;
    if (m_editor && key == Qt::Key_Escape) {
        if (!editSaving())
            cancelEdit();
        return true;
    }
    MentionDraft *draft = mentions();
    if (!m_candidates || !draft || !draft->hasQuery())
        return false;
    const int n = static_cast<int>(m_candidates->matches(draft->queryText()).size());
    if (n == 0)
        return false;
    switch (key) {
    case Qt::Key_Down:
        m_mentionIndex = (m_mentionIndex + 1) % n;
        emit mentionsChanged();
        return true;
    case Qt::Key_Up:
        m_mentionIndex = (m_mentionIndex + n - 1) % n;
        emit mentionsChanged();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        pickMention(m_mentionIndex);
        return true;
    case Qt::Key_Escape:
        draft->dismissQuery();
        return true;
    default:
        return false;
    }
}

QCoro::Task<std::optional<ChatMember>> ConversationComposer::rosterMember(QString userId)
{
    auto load = m_inputs.loadMembers;
    if (!load)
        co_return std::nullopt;
    std::optional<QString> cursor;
    while (true) {
        const ChatMemberPage page = co_await load(cursor);
        for (const ChatMember &member : page.items) {
            if (member.userId == userId)
                co_return member;
        }
        if (!page.nextCursor)
            co_return std::nullopt;
        cursor = page.nextCursor;
    }
}

QCoro::Task<> ConversationComposer::openMention(MentionSpan span)
{
    QPointer self(this);
    Overlays *overlays = m_inputs.overlays;
    QPointer<UserDirectoryStore> directory = m_inputs.directory;
    if (!directory || !m_inputs.chat)
        co_return;
    const bool external = m_inputs.chat->external();
    const QString name = span.displayName;
    const auto caution = [overlays](const QString &text) {
        if (overlays)
            overlays->showToast(text, AppToastTone::Caution);
    };
    const QString unavailable = QStringLiteral("Профиль %1 недоступен").arg(name);
    const QString failed = QStringLiteral("Не удалось открыть профиль");
    if (!directory->user(span.userId)) {
        if (external || (m_inputs.timeline && m_inputs.timeline->knowsAsGuest(span.userId))) {
            caution(unavailable);
            co_return;
        }
        std::optional<ChatMember> member;
        try {
            member = co_await rosterMember(span.userId);
        } catch (const ChatsApiException &) {
            if (self && self->mounted())
                self->toast(failed);
            co_return;
        }
        if (!self || !mounted())
            co_return;
        if (member && member->guest) {
            caution(unavailable);
            co_return;
        }
    }
    std::optional<WorkspaceUser> user;
    try {
        user = co_await directory->resolve(span.userId);
    } catch (const UsersApiException &) {
        if (self && self->mounted())
            self->toast(failed);
        co_return;
    }
    if (!self || !mounted() || !directory)
        co_return;
    if (!user) {
        caution(QStringLiteral("%1 больше не в workspace").arg(name));
        co_return;
    }
    if (external) {
        if (overlays && m_inputs.clock)
            co_await UserProfileCard::show(*overlays, *directory, *m_inputs.clock, user->id, user);
        co_return;
    }
    if (m_inputs.onOpenUser)
        m_inputs.onOpenUser(span.userId);
}

} // namespace quillora

#include "moc_conversation_composer.cpp"
