/*
 * Derives what a conversation's header shows from one set of inputs. rebuild() recomputes the
 * fields, taking the subtitle from subtitleOf() and the joinable gazebo from gazeboOf(), then
 * emits a single change signal if a compared field differs. Both helpers are computed from their
 * arguments alone and return empty values without a chat.
 */
#include "features/conversation/presentation/conversation_header_model.h"

#include "core/time/clock.h"
#include "core/util/identity_color.h"
#include "features/chats/domain/chat_row_view.h"
#include "features/typing/data/typing_store.h"
#include "features/typing/domain/typing_sentence.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/presentation/user_row_view.h"

#include <tuple>

namespace quillora {

namespace {

QString kindLabel(const ChatListItem &chat, const std::optional<ThreadControls> &thread)
{
    switch (chat.kind) {
    case ChatKind::direct:
        return QStringLiteral("Личный чат");
    case ChatKind::group:
        return QStringLiteral("Групповой чат");
    case ChatKind::channel:
        return QStringLiteral("Канал");
    case ChatKind::thread:
        // The parent's title may not be known, in which case the plain label is used.
        if (thread && thread->parentTitle)
            return QStringLiteral("Ветка в «%1»").arg(*thread->parentTitle);
        return QStringLiteral("Ветка");
    default:
        return {};
    }
}

QString titleAreaNameOf(ChatKind kind)
{
    if (kind == ChatKind::direct)
        return QStringLiteral("Информация о контакте");
    if (kind == ChatKind::thread)
        return QStringLiteral("Меню ветки");
    // Groups and channels share this text.
    return QStringLiteral("Настройки группы");
}

} // namespace

ConversationHeaderModel::Subtitle
ConversationHeaderModel::subtitleOf(const ConversationInputs &inputs, const TypistName &typistName)
{
    if (!inputs.chat)
        return {};
    const ChatListItem &chat = *inputs.chat;
    const bool direct = chat.kind == ChatKind::direct;
    const QStringList typists = inputs.typing ? inputs.typing->typistsIn(chat.id) : QStringList();
    // Typing comes first, then a direct chat's presence, then the label of the chat's kind.
    if (!typists.isEmpty()) {
        // A direct chat needs no name, since the title already shows who is typing.
        if (direct)
            return {QStringLiteral("печатает…"), QStringLiteral("typing")};
        QStringList names;
        for (const QString &id : typists)
            names << typistName(id).value_or(QStringLiteral("Кто-то"));
        // When no sentence can be formed, the subtitle falls through to the cases below.
        if (const std::optional<QString> sentence = typingSentence(names))
            return {*sentence, QStringLiteral("typing")};
    }
    if (direct && inputs.colleague && inputs.clock) {
        const bool stale =
            inputs.directory && inputs.directory->presenceStaleFor(inputs.colleague->id);
        const QString text = UserRowView(*inputs.colleague).presenceSubtitle(inputs.clock->now(), stale);
        // Stale presence is never styled as online, even if the last known status was.
        const bool online = inputs.colleague->presence == PresenceStatus::online && !stale;
        return {text, online ? QStringLiteral("online") : QStringLiteral("idle")};
    }
    return {kindLabel(chat, inputs.threadControls), QStringLiteral("idle")};
}

std::optional<Gazebo> ConversationHeaderModel::gazeboOf(const ConversationInputs &inputs)
{
    // A gazebo is offered only when it can be acted on, so both the store and the join callback
    // must be present.
    if (!inputs.chat || !inputs.chat->gazebo || !inputs.gazebos || !inputs.onJoinGazebo)
        return std::nullopt;
    return inputs.chat->gazebo;
}

void ConversationHeaderModel::rebuild(const ConversationInputs &inputs,
                                      const TypistName &typistName, bool searchOpen)
{
    // std::tie holds references, so despite its name this tuple reads the new values when compared
    // at the end; make_tuple below copies the old ones. A new field must be added to both, in the
    // same position, or its changes will not be signalled.
    const auto before = std::tie(m_title, m_kind, m_hasBack, m_picture, m_initials, m_avatarColor,
                                 m_avatarUrl, m_presence, m_online, m_showOffline, m_accessType,
                                 m_titleAreaName, m_subtitle, m_searchOpen, m_gazeboId,
                                 m_gazeboStore);
    const auto saved = std::make_tuple(m_title, m_kind, m_hasBack, m_picture, m_initials,
                                       m_avatarColor, m_avatarUrl, m_presence, m_online,
                                       m_showOffline, m_accessType, m_titleAreaName, m_subtitle,
                                       m_searchOpen, m_gazeboId, m_gazeboStore);
    m_searchOpen = searchOpen;
    if (!inputs.chat) {
        m_title.clear();
        m_kind.clear();
    } else {
        const ChatListItem &chat = *inputs.chat;
        const bool direct = chat.kind == ChatKind::direct;
        // For other kinds this is empty even if inputs carry a colleague, so the fields below fall
        // back to the chat's own data. The conditional makes a temporary, which the const
        // reference keeps alive to the end of the block.
        const std::optional<WorkspaceUser> &colleague = direct ? inputs.colleague : std::nullopt;
        m_title = colleague ? colleague->title() : chat.title;
        m_kind = toName(chat.kind);
        m_hasBack = bool(inputs.onBack);
        // The picture kind is set only alongside a back action; without one it is an empty string.
        m_picture = !m_hasBack                    ? QString()
                    : chat.kind == ChatKind::thread ? QStringLiteral("thread")
                                                    : QStringLiteral("avatar");
        m_initials = colleague ? UserRowView(*colleague).initials() : ChatRowView(chat).initials();
        // Coloured by id rather than title, so renaming does not change the colour.
        m_avatarColor = QColor::fromRgba(identityColor(colleague ? colleague->id : chat.id));
        const std::optional<QString> url =
            colleague && colleague->avatarUrl ? colleague->avatarUrl : chat.avatarUrl;
        m_avatarUrl = url.value_or(QString());
        m_presence = colleague ? toName(colleague->presence) : QString();
        m_online = colleague && colleague->presence == PresenceStatus::online;
        m_showOffline = colleague.has_value();
        const bool groupLike = chat.kind == ChatKind::group || chat.kind == ChatKind::channel;
        // Direct chats and threads get an empty access type even if the chat carries one.
        m_accessType = groupLike ? chat.accessType.value_or(QString()) : QString();
        m_titleAreaName = titleAreaNameOf(chat.kind);
    }
    // Runs without a chat too, which resets the subtitle and the gazebo fields to empty.
    m_subtitle = subtitleOf(inputs, typistName);
    const std::optional<Gazebo> gazebo = gazeboOf(inputs);
    m_gazeboId = gazebo ? gazebo->id : QString();
    // Id and store are set or cleared together, so a non-null store means there is a gazebo to
    // join.
    m_gazeboStore = gazebo ? inputs.gazebos : nullptr;
    if (before != saved)
        emit changed();
}

} // namespace quillora

#include "moc_conversation_header_model.cpp"
