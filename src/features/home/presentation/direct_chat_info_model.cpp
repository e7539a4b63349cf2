/*
 * Derives what the direct chat's information screen shows from one set of inputs and runs its
 * actions. `setInputs` replaces the whole set, follows its attachment store and emits `changed`,
 * after which QML reads the getters again. The more action is a chain of coroutines: `more` awaits
 * the sheet, `confirmDelete` awaits the question, and `run` awaits the action and shows a failure.
 * After each wait they check that the model is alive and shown; answers of sheets and dialogs must
 * also match the generation in which they were asked for.
 */
#include "features/home/presentation/direct_chat_info_model.h"

#include "core/async/spawn.h"
#include "core/time/clock.h"
#include "core/util/identity_color.h"
#include "core/util/trim_unicode.h"
#include "features/users/presentation/user_row_view.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"

#include <exception>

namespace quillora {

namespace {

// The trimmed text when it is not blank.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = trimUnicode(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

QString directInfoInitialsOf(const QString &text)
{
    return UserRowView::initialsOf(text);
}

DirectChatInfoModel::DirectChatInfoModel(Overlays &overlays, PageStack *pages, Clock &clock,
                                         OpenPhoto openPhoto, QObject *parent)
    : QObject(parent),
      m_overlays(overlays),
      m_pages(pages),
      m_clock(clock),
      m_openPhoto(std::move(openPhoto))
{
}

DirectChatInfoModel::~DirectChatInfoModel()
{
    dispose();
}

void DirectChatInfoModel::setInputs(DirectChatInfoInputs inputs)
{
    if (m_disposed)
        return;
    m_inputs = std::move(inputs);
    // Reads the stored inputs, since the parameter has just been moved from.
    follow(m_inputs.attachments);
    emit changed();
}

void DirectChatInfoModel::dispose()
{
    // Runs once, whether the view or the destructor calls it first. The inputs stay, so getters
    // still give the last values.
    if (m_disposed)
        return;
    m_disposed = true;
    follow(nullptr);
}

void DirectChatInfoModel::follow(ChatAttachmentStore *store)
{
    // For null the pointer alone does not decide: `m_followed` empties itself when its store dies,
    // so the connection is asked as well. The same live store keeps its connection, which avoids a
    // second one on each `setInputs`.
    if (m_followed == store && (store || !m_attachmentsConnection))
        return;
    disconnect(m_attachmentsConnection);
    m_attachmentsConnection = {};
    m_followed = store;
    if (store)
        m_attachmentsConnection = connect(store, &ChatAttachmentStore::changed, this,
                                          &DirectChatInfoModel::onAttachmentsChanged);
}

void DirectChatInfoModel::onAttachmentsChanged()
{
    if (!isShown() || !m_followed || !m_followed->isAccessLost())
        return;
    // The owner's reaction to the lost chat is what remains: nothing opened above the screen
    // stays, and an answer still pending runs nothing.
    ++m_generation;
    // The generation has to move before this: dismissing may resume a waiting `more` or
    // `confirmDelete` at once, and an answer asked for at 0 must already find 1.
    m_overlays.dismissAll();
    if (m_pages && m_pages->depth() > 0)
        m_pages->popToFirst();
}

// --- derived values

QString DirectChatInfoModel::name() const
{
    // An anonymous person does not give the name; the chat's trimmed title does, and a title of
    // blanks only ends as "Контакт".
    const auto &user = m_inputs.user;
    if (user && !user->isAnonymous())
        return user->title();
    const QString title = trimUnicode(m_inputs.chat.title);
    return title.isEmpty() ? direct_info_texts::kContact : title;
}

std::optional<QString> DirectChatInfoModel::avatarPath() const
{
    // A present person without a picture does not take the chat's.
    if (m_inputs.user)
        return nonBlank(m_inputs.user->avatarUrl);
    return nonBlank(m_inputs.chat.avatarUrl);
}

QString DirectChatInfoModel::identityKey() const
{
    // The avatar colour is computed from this key, so it follows the person when there is one and
    // changes from the chat's when a person arrives.
    return m_inputs.user ? m_inputs.user->id : m_inputs.chat.id;
}

QColor DirectChatInfoModel::avatarColor() const
{
    return QColor::fromRgba(identityColor(identityKey()));
}

QString DirectChatInfoModel::initials() const
{
    if (m_inputs.user)
        return UserRowView(*m_inputs.user).initials();
    return directInfoInitialsOf(name());
}

QString DirectChatInfoModel::presence() const
{
    return m_inputs.user ? toName(m_inputs.user->presence) : QString();
}

QString DirectChatInfoModel::presenceText() const
{
    // The clock is read on each call and no timer runs here, so the text moves on only when
    // `changed` makes QML ask again.
    return m_inputs.user ? UserRowView(*m_inputs.user).presenceSubtitle(m_clock.now()) : QString();
}

QString DirectChatInfoModel::jobTitle() const
{
    return m_inputs.user ? nonBlank(m_inputs.user->jobTitle).value_or(QString()) : QString();
}

void DirectChatInfoModel::setWindowHeight(double height)
{
    if (m_windowHeight == height)
        return;
    // The sizes of the header depend on this value: 519 gives the compact hero of 176, 520 the
    // full one of 250.
    m_windowHeight = height;
    emit changed();
}

QString DirectChatInfoModel::soundLabel() const
{
    // The label names what a tap will do, not the present state.
    return m_inputs.muted ? direct_info_texts::kUnmute : direct_info_texts::kMute;
}

// --- the info tab

QString DirectChatInfoModel::notice() const
{
    // The first match wins, so an old error during a reload gives "loading" and no retry.
    // `noticeText` must keep the same order, or the text would not fit the notice.
    if (m_inputs.profileLoading)
        return QStringLiteral("loading");
    if (m_inputs.profileGone)
        return QStringLiteral("gone");
    if (m_inputs.profileError)
        return QStringLiteral("error");
    return {};
}

QString DirectChatInfoModel::noticeText() const
{
    if (m_inputs.profileLoading)
        return direct_info_texts::kProfileLoading;
    if (m_inputs.profileGone)
        return direct_info_texts::kProfileGone;
    return m_inputs.profileError.value_or(QString());
}

QString DirectChatInfoModel::aboutText() const
{
    return m_inputs.user ? nonBlank(m_inputs.user->about).value_or(QString()) : QString();
}

QString DirectChatInfoModel::emailText() const
{
    return m_inputs.user ? nonBlank(m_inputs.user->email).value_or(QString()) : QString();
}

bool DirectChatInfoModel::showPanel() const
{
    // A person who is gone hides the panel even if the about text is still known; loading or an
    // error leaves it beside the notice.
    return !m_inputs.profileGone && (!aboutText().isEmpty() || !emailText().isEmpty());
}

bool DirectChatInfoModel::showEmpty() const
{
    // The empty text needs both no rows and no notice, so it does not claim that nothing exists
    // before the profile has answered.
    return !showPanel() && !m_inputs.profileLoading && !m_inputs.profileGone
           && !m_inputs.profileError;
}

// --- actions

void DirectChatInfoModel::toggleMute()
{
    // As in the other actions below, a disposed screen calls nothing, and a callback the owner
    // left unset is skipped.
    if (isShown() && m_inputs.onToggleMute)
        m_inputs.onToggleMute();
}

void DirectChatInfoModel::search()
{
    if (isShown() && m_inputs.onSearch)
        m_inputs.onSearch();
}

void DirectChatInfoModel::close()
{
    if (isShown() && m_inputs.onClose)
        m_inputs.onClose();
}

void DirectChatInfoModel::retryProfile()
{
    if (isShown() && m_inputs.onRetryProfile)
        m_inputs.onRetryProfile();
}

void DirectChatInfoModel::openMessage(const QString &messageId)
{
    if (isShown() && m_inputs.onOpenMessage)
        m_inputs.onOpenMessage(messageId);
}

void DirectChatInfoModel::openPhoto()
{
    const auto path = avatarPath();
    if (!isShown() || !path || !m_openPhoto)
        return;
    spawn(m_openPhoto(*path, name()), "open the contact's photo");
}

QUrl DirectChatInfoModel::moreSheetSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/home/presentation/DirectChatMoreSheet.qml"));
}

void DirectChatInfoModel::showMore()
{
    // `more` checks this again because it can also be awaited directly.
    if (moreEnabled())
        spawn(more(), "the direct chat's more sheet");
}

QCoro::Task<> DirectChatInfoModel::more()
{
    if (!moreEnabled())
        co_return;
    ModalRequest request;
    request.source = moreSheetSource();
    request.placement = PaneModalPlacement::Bottom;
    request.inPane = true;
    // Taken before the wait; if the chat is lost meanwhile, the numbers differ and the answer is
    // dropped.
    const quint64 generation = m_generation;
    QPointer self(this);
    const std::optional<QVariant> choice = co_await m_overlays.open(std::move(request));
    // `self` comes first because the next check reads members. A sheet closed without a choice
    // gives no value.
    if (!self || !answerMayRun(generation) || !choice)
        co_return;
    const QString chosen = choice->toString();
    if (chosen == archiveChoice()) {
        // Unlike the delete, the archive action is taken after the answer. The copy keeps it whole
        // if `setInputs` replaces the inputs while it runs.
        DirectChatInfoInputs::Outcome archive = m_inputs.onArchive;
        co_await run(std::move(archive));
    } else if (chosen == deleteChoice()) {
        co_await confirmDelete();
    }
}

QCoro::Task<> DirectChatInfoModel::confirmDelete()
{
    // The action as it was when the question was asked.
    DirectChatInfoInputs::Outcome action = m_inputs.onDelete;
    ConfirmRequest request;
    request.title = direct_info_texts::kDeleteTitle;
    // The name is fixed in the text here; inputs that arrive while the dialog is open do not
    // change the question.
    request.message = QStringLiteral("Чат с «%1» исчезнет из списка у обоих. Позже его можно "
                                     "снова открыть из Контактов.")
                          .arg(name());
    request.confirmLabel = direct_info_texts::kDeleteConfirm;
    request.cancelLabel = direct_info_texts::kDeleteCancel;
    request.destructive = true;
    const quint64 generation = m_generation;
    QPointer self(this);
    const bool confirmed = co_await m_overlays.confirm(std::move(request));
    if (!self || !answerMayRun(generation) || !confirmed)
        co_return;
    co_await run(std::move(action));
}

QCoro::Task<> DirectChatInfoModel::run(DirectChatInfoInputs::Outcome action)
{
    // Only one archive or delete runs at a time; a second call returns without a message.
    if (!action || m_running || !isShown())
        co_return;
    // Set before the wait and announced at once, so that QML disables the more action while the
    // result is pending.
    m_running = true;
    emit changed();
    QPointer self(this);
    std::optional<QString> failure;
    try {
        const std::optional<QString> result = co_await action();
        // No text or blank text counts as success; any other text is shown untrimmed.
        if (result && !trimUnicode(*result).isEmpty())
            failure = *result;
    } catch (const std::exception &) {
        // The exception's own text is not shown; the person gets the general failure message.
        failure = direct_info_texts::kActionFailed;
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, before the check for a disposed screen, which then
    // gets neither a signal nor a toast.
    m_running = false;
    if (!isShown())
        co_return;
    emit changed();
    if (failure)
        m_overlays.showToast(*failure, AppToastTone::Failure);
}

} // namespace quillora

#include "moc_direct_chat_info_model.cpp"
