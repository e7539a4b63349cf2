/*
 * Presents the invite store to QML as a body name and a list of cards, and runs the sheets that
 * create, share, resend and revoke invites. A change in the store or the session rebuilds the
 * cards and then emits changed. Each user action is spawned as a coroutine that opens a sheet or
 * question, awaits the answer, checks that the model is still in use, looks the invite up again by
 * id and only then calls the store. The store's errors come back through onStore() as toasts.
 */
#include "features/workspace/presentation/workspace_invites_model.h"

#include "core/async/spawn.h"
#include "core/platform/url_opener.h"
#include "core/util/trim_unicode.h"
#include "features/auth/data/auth_repository.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "ui/kit/overlays.h"

#include <QPointer>

namespace quillora {

namespace {

// The words runActions() expects as the action sheet's answer. Another word matches no branch
// there and does nothing, so the sheet and these constants must change together.
const QString kShare = QStringLiteral("share");
const QString kResend = QStringLiteral("resend");
const QString kRevoke = QStringLiteral("revoke");

std::optional<QString> nonBlank(const QVariant &value)
{
    // A key absent from the map gives an invalid variant, whose toString() is empty, so absent,
    // empty and blank all end as no value.
    const QString text = trimUnicode(value.toString());
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

WorkspaceInvitesModel::WorkspaceInvitesModel(WorkspaceInvitesStore &store, AuthRepository &auth,
                                             Overlays &overlays, UrlOpener &urls,
                                             CopyText copyText, Clock &clock, bool inPane,
                                             QObject *parent)
    : QObject(parent), m_store(store), m_auth(auth), m_overlays(overlays), m_urls(urls),
      m_copyText(std::move(copyText)), m_clock(clock), m_inPane(inPane),
      m_cards(new MapRowsModel({"id", "dimmed", "icon", "title", "dateLine", "link", "usesLine",
                                "emailLine", "progress", "resentNote", "sheetOpens"},
                               this))
{
    // Both connections are kept so that dispose() can cut them while the object still exists.
    m_storeConnection = connect(&store, &WorkspaceInvitesStore::changed, this,
                                &WorkspaceInvitesModel::onStore);
    // The session decides whether resend and revoke are offered, so a change of permissions needs
    // new cards even when the store has not changed.
    m_authConnection = connect(&auth, &AuthRepository::changed, this, [this] {
        if (m_disposed)
            return;
        refreshCards();
        emit changed();
    });
    refreshCards();
}

WorkspaceInvitesModel::~WorkspaceInvitesModel()
{
    dispose();
}

QUrl WorkspaceInvitesModel::createSheetSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/workspace/presentation/InviteCreateSheet.qml"));
}

QUrl WorkspaceInvitesModel::actionSheetSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/workspace/presentation/InviteActionSheet.qml"));
}

bool WorkspaceInvitesModel::canRead() const
{
    const SessionContext *context = contextOf(m_auth.state());
    return context && context->canReadInvites();
}

bool WorkspaceInvitesModel::canWrite() const
{
    const SessionContext *context = contextOf(m_auth.state());
    return context && context->canWriteInvites();
}

QString WorkspaceInvitesModel::body() const
{
    // The order of the tests is the priority: without the read permission nothing else shows, a
    // load hides the previous list, and an error hides it too. An invite just created is enough
    // for the list body even while the store's list is empty.
    if (!canRead())
        return QStringLiteral("forbidden");
    if (m_store.phase() == WorkspaceInvitesPhase::loading)
        return QStringLiteral("loading");
    if (m_store.error())
        return QStringLiteral("error");
    if (m_store.lastCreated() || !m_store.invites().empty())
        return QStringLiteral("list");
    return QStringLiteral("empty");
}

QString WorkspaceInvitesModel::errorText() const
{
    return m_store.error().value_or(QString());
}

bool WorkspaceInvitesModel::creating() const
{
    return m_store.isCreating();
}

void WorkspaceInvitesModel::show()
{
    if (m_disposed || !canRead())
        return;
    // The load is queued for a later turn of the event loop, and the conditions are tested when it
    // runs, because by then the model may be disposed or another load may have begun.
    QPointer self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->m_disposed && self->m_store.phase() != WorkspaceInvitesPhase::loading)
                spawn(self->m_store.load(), "load the invites");
        },
        Qt::QueuedConnection);
}

void WorkspaceInvitesModel::reload()
{
    // Unlike show(), this starts the load at once and does not look at the phase, so it also
    // serves after an error.
    if (!m_disposed)
        spawn(m_store.load(), "reload the invites");
}

void WorkspaceInvitesModel::onStore()
{
    if (m_disposed)
        return;
    // The rows come first, so that QML handlers of changed already find cards that match the new
    // body.
    refreshCards();
    emit changed();
    if (const std::optional<QString> error = m_store.takeActionError())
        m_overlays.showToast(*error, AppToastTone::Failure);
}

std::optional<WorkspaceInvite> WorkspaceInvitesModel::inviteOf(const QString &inviteId) const
{
    // Returns a copy, which callers can hold across an await while the store's list changes; none
    // if the invite has left the list.
    for (const WorkspaceInvite &invite : m_store.invites()) {
        if (invite.id == inviteId)
            return invite;
    }
    return std::nullopt;
}

std::optional<QString> WorkspaceInvitesModel::linkOf(const QString &inviteId) const
{
    // A listed invite may have no known link; its card is then built without one, and copy() and
    // sharing do nothing.
    if (const QString *link = m_store.links().find(inviteId))
        return *link;
    return std::nullopt;
}

InviteCardFlags WorkspaceInvitesModel::flagsOf(const WorkspaceInvite &invite) const
{
    // Write permission is enough to revoke, while resending also needs an email on the invite. The
    // progress flags come from the store for this one invite id.
    const bool write = canWrite();
    InviteCardFlags flags;
    flags.revoking = m_store.isRevoking(invite.id);
    flags.resending = m_store.isResending(invite.id);
    flags.resent = m_store.wasResent(invite.id);
    flags.canResend = write && invite.email.has_value();
    flags.canRevoke = write;
    return flags;
}

std::optional<InviteCardView> WorkspaceInvitesModel::cardOf(const QString &inviteId) const
{
    const std::optional<WorkspaceInvite> invite = inviteOf(inviteId);
    if (!invite)
        return std::nullopt;
    return inviteCardView(*invite, m_clock.now(), linkOf(inviteId), flagsOf(*invite));
}

void WorkspaceInvitesModel::refreshCards()
{
    // One moment serves all rows, so two invites with the same expiry cannot fall on different
    // sides of it within one refresh.
    const Instant now = m_clock.now();
    std::vector<QVariantMap> rows;
    for (const WorkspaceInvite &invite : m_store.invites()) {
        const InviteCardView card = inviteCardView(invite, now, linkOf(invite.id), flagsOf(invite));
        // The keys must match the role names given to MapRowsModel in the constructor.
        rows.push_back({
            {QStringLiteral("id"), invite.id},
            {QStringLiteral("dimmed"), card.dimmed},
            {QStringLiteral("icon"), card.icon},
            {QStringLiteral("title"), card.title},
            {QStringLiteral("dateLine"), card.dateLine},
            {QStringLiteral("link"), card.link},
            {QStringLiteral("usesLine"), card.usesLine},
            {QStringLiteral("emailLine"), card.emailLine},
            {QStringLiteral("progress"), card.progress},
            {QStringLiteral("resentNote"), card.resentNote},
            {QStringLiteral("sheetOpens"), card.sheetOpens},
        });
    }
    m_cards->setRows(std::move(rows));
}

void WorkspaceInvitesModel::copy(const QString &inviteId)
{
    const std::optional<QString> link = linkOf(inviteId);
    if (m_disposed || !link)
        return;
    if (m_copyText)
        m_copyText(*link);
    m_overlays.showToast(QStringLiteral("Ссылка скопирована"));
}

void WorkspaceInvitesModel::openActions(const QString &inviteId)
{
    spawn(runActions(inviteId), "invite actions");
}

// Takes the id by value: the coroutine outlives the call to openActions(), so a reference
// parameter could dangle after the first await.
QCoro::Task<> WorkspaceInvitesModel::runActions(QString inviteId)
{
    // This snapshot stays in the coroutine's frame during the await. The answer is checked against
    // what the sheet offered, while the link and the invite are looked up afresh afterwards.
    const std::optional<InviteCardView> card = cardOf(inviteId);
    if (m_disposed || !card || !card->sheetOpens)
        co_return;
    ModalRequest request;
    request.source = actionSheetSource();
    request.placement = PaneModalPlacement::Bottom;
    request.inPane = m_inPane;
    request.properties = {
        {QStringLiteral("inviteId"), inviteId},
        {QStringLiteral("title"), card->title},
        {QStringLiteral("share"), card->share},
        {QStringLiteral("resend"), card->resend},
        {QStringLiteral("revoke"), card->revoke},
    };
    QPointer self(this);
    const std::optional<QVariant> answer = co_await m_overlays.open(std::move(request));
    // A sheet closed without a choice gives no answer. self is tested first, since m_disposed may
    // be read only while the model exists.
    if (!self || m_disposed || !answer)
        co_return;
    const QString choice = answer->toString();
    if (choice == kShare && card->share) {
        // Opening the mail program is spawned rather than awaited, so this coroutine ends without
        // waiting for it.
        if (const std::optional<QString> link = linkOf(inviteId))
            spawn(m_urls.open(inviteShareMailUrl(*link)), "share an invite link");
    } else if (choice == kResend && card->resend) {
        if (const std::optional<WorkspaceInvite> invite = inviteOf(inviteId))
            co_await m_store.resend(*invite);
    } else if (choice == kRevoke && card->revoke) {
        co_await runRevoke(inviteId);
    }
}

QCoro::Task<> WorkspaceInvitesModel::runRevoke(QString inviteId)
{
    ConfirmRequest request;
    request.title = QStringLiteral("Отозвать ссылку?");
    request.message = QStringLiteral("Ссылка перестанет работать сразу. Те, кто уже "
                                     "присоединился, останутся в рабочем пространстве.");
    request.confirmLabel = QStringLiteral("Отозвать");
    request.cancelLabel = QStringLiteral("Отмена");
    request.destructive = true;
    QPointer self(this);
    const bool yes = co_await m_overlays.confirm(std::move(request));
    if (!yes || !self || m_disposed)
        co_return;
    // Looked up after the yes, because the invite may have left the list while the question was
    // open; nothing is sent then.
    if (const std::optional<WorkspaceInvite> invite = inviteOf(inviteId))
        co_await m_store.revoke(*invite);
}

void WorkspaceInvitesModel::createInvitation()
{
    spawn(runCreateInvitation(), "create an invite");
}

QCoro::Task<> WorkspaceInvitesModel::runCreateInvitation()
{
    // Checked before the sheet opens, so nobody fills it in without the write permission or while
    // another creation runs.
    if (m_disposed || !canWrite() || m_store.isCreating())
        co_return;
    ModalRequest request;
    request.source = createSheetSource();
    request.placement = PaneModalPlacement::Bottom;
    request.inPane = m_inPane;
    QPointer self(this);
    const std::optional<QVariant> answer = co_await m_overlays.open(std::move(request));
    // The sheet answers with a script object, which converts to the map it was made from.
    if (!self || m_disposed || !answer || !answer->canConvert<QVariantMap>())
        co_return;
    const QVariantMap result = answer->toMap();
    const std::optional<QString> email = nonBlank(result.value(QStringLiteral("email")));
    // An email is optional: "   " becomes none and the invite is created without one, but a
    // filled-in address that looks implausible stops the creation.
    if (email && !isPlausibleEmail(*email))
        co_return;
    co_await m_store.create(email, nonBlank(result.value(QStringLiteral("label"))));
}

void WorkspaceInvitesModel::dispose()
{
    if (m_disposed)
        return;
    // The flag also reaches coroutines that are suspended now: they test it on resuming and stop
    // before calling the store. A second call, such as the destructor's, returns at once.
    m_disposed = true;
    disconnect(m_storeConnection);
    disconnect(m_authConnection);
}

} // namespace quillora

#include "moc_workspace_invites_model.cpp"
