/*
 * Joins the invite store's state with two permission flags and turns the result into card rows for
 * a panel. Store changes arrive in onStore, which rebuilds the rows before announcing the change,
 * while body, creating and the card lookups read the store at call time. User actions run as
 * spawned coroutines: open a modal, await the answer, check again that this object and the store
 * are still usable, then await the store call. Their outcome is not returned to the caller; the
 * panel learns of it through the store's change signal.
 */
#include "features/chats/presentation/guest_invites_view_model.h"

#include "core/async/spawn.h"
#include "core/platform/text_clipboard.h"
#include "core/util/trim_unicode.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "features/workspace/presentation/map_rows_model.h"
#include "ui/kit/overlays.h"
#include "ui/kit/text_input_rules.h"

namespace quillora {

namespace {

// A key missing from the sheet's answer gives an invalid variant, whose text is empty, so it reads
// the same as a field left blank.
std::optional<QString> nonBlank(const QVariant &value)
{
    const QString text = trimUnicode(value.toString());
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

bool guestInvitePlausible(const QString &email)
{
    // The same rule as the workspace's invite sheet.
    return isPlausibleEmail(trimUnicode(email));
}

QString guestInviteKindLine(const QString &email)
{
    // Only blankness decides, not validity: a half-typed "ann@" already shows the mail line, while
    // a field of spaces still shows the link line.
    return trimUnicode(email).isEmpty() ? guest_invite_texts::kLinkKind
                                        : guest_invite_texts::kMailKind;
}

bool guestInviteReady(const QString &email)
{
    const QString address = trimUnicode(email);
    return address.isEmpty() || guestInvitePlausible(address);
}

QString guestInviteNoteFitted(const QString &note)
{
    return fitCodePoints(note, kGuestInviteLabelMaxCodePoints);
}

// The overlays and the clock are held by reference, so they must outlive this object. The store
// sits behind a guarded pointer and may go first. The clipboard is shared and may be null, in
// which case copy does nothing. The names given to the rows model are the same eleven keys that
// refreshCards fills, so the two lists have to change together.
GuestInvitesViewModel::GuestInvitesViewModel(WorkspaceInvitesStore &store, bool canRead,
                                             bool canInvite, Overlays &overlays,
                                             std::shared_ptr<TextClipboard> clipboard,
                                             Clock &clock, QObject *parent)
    : QObject(parent), m_store(&store), m_canRead(canRead), m_canInvite(canInvite),
      m_overlays(overlays), m_clipboard(std::move(clipboard)), m_clock(clock),
      m_cards(new MapRowsModel({"id", "dimmed", "icon", "title", "dateLine", "link", "usesLine",
                                "emailLine", "progress", "resentNote", "sheetOpens"},
                               this))
{
    m_storeConnection =
        connect(&store, &WorkspaceInvitesStore::changed, this, &GuestInvitesViewModel::onStore);
    // The store may already hold invites, so the cards are filled once without waiting for its
    // next change.
    refreshCards();
}

GuestInvitesViewModel::~GuestInvitesViewModel()
{
    dispose();
}

QUrl GuestInvitesViewModel::sheetSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/chats/presentation/GuestInviteSheet.qml"));
}

QUrl GuestInvitesViewModel::revokeQuestionSource()
{
    return QUrl(
        QStringLiteral("qrc:/Quillora/features/chats/presentation/GuestRevokeQuestion.qml"));
}

QUrl GuestInvitesViewModel::actionSheetSource()
{
    return QUrl(
        QStringLiteral("qrc:/Quillora/features/workspace/presentation/InviteActionSheet.qml"));
}

void GuestInvitesViewModel::dispose()
{
    if (m_disposed)
        return;
    // The flag is needed besides the disconnect: a coroutine waiting on a modal is not stopped by
    // the disconnect and checks the flag when it resumes.
    m_disposed = true;
    disconnect(m_storeConnection);
}

QObject *GuestInvitesViewModel::cardsObject() const
{
    return m_cards;
}

QString GuestInvitesViewModel::body() const
{
    const WorkspaceInvitesStore *store = m_store;
    if (!store)
        return m_canRead ? QStringLiteral("empty") : QStringLiteral("closed");
    // Without the right to read, the load phase and the load error are left out of the decision.
    // The list shows only when this member may invite and has created something, which matches the
    // single card that shownInvites returns.
    if (!m_canRead)
        return m_canInvite && store->lastCreated() ? QStringLiteral("list")
                                                   : QStringLiteral("closed");
    if (store->phase() == WorkspaceInvitesPhase::loading)
        return QStringLiteral("loading");
    // An error is tested before the invites, so a failed load shows the error even when the store
    // still holds some.
    if (store->error())
        return QStringLiteral("error");
    if (!store->invites().empty())
        return QStringLiteral("list");
    return QStringLiteral("empty");
}

bool GuestInvitesViewModel::creating() const
{
    return m_store && m_store->isCreating();
}

QString GuestInvitesViewModel::errorText() const
{
    return m_store ? m_store->error().value_or(QString()) : QString();
}

QString GuestInvitesViewModel::closedText() const
{
    return m_canInvite ? guest_invite_texts::kClosedInviter : guest_invite_texts::kClosedReader;
}

// The cards, their ids and inviteOf all go through this list, so an invite that is not shown
// cannot be found by its id for resending or revoking.
std::vector<WorkspaceInvite> GuestInvitesViewModel::shownInvites() const
{
    if (!m_store)
        return {};
    if (m_canRead)
        return m_store->invites();
    // A member who may invite but not read sees the invite created last, to copy its link.
    if (m_canInvite && m_store->lastCreated())
        return {m_store->lastCreated()->invite};
    return {};
}

// Returns a copy, because shownInvites builds a temporary vector that ends with the loop.
std::optional<WorkspaceInvite> GuestInvitesViewModel::inviteOf(const QString &inviteId) const
{
    for (const WorkspaceInvite &invite : shownInvites()) {
        if (invite.id == inviteId)
            return invite;
    }
    return std::nullopt;
}

// The store's links are asked first; the invite created last is the fallback, and its URL counts
// only when the id matches.
std::optional<QString> GuestInvitesViewModel::linkOf(const QString &inviteId) const
{
    if (!m_store)
        return std::nullopt;
    if (const QString *link = m_store->links().find(inviteId))
        return *link;
    if (const auto &created = m_store->lastCreated(); created && created->invite.id == inviteId)
        return created->url;
    return std::nullopt;
}

InviteCardFlags GuestInvitesViewModel::flagsOf(const WorkspaceInvite &invite) const
{
    InviteCardFlags flags;
    flags.revoking = m_store && m_store->isRevoking(invite.id);
    flags.resending = m_store && m_store->isResending(invite.id);
    flags.resent = m_store && m_store->wasResent(invite.id);
    // Resending needs an address to send to, so an invite without an e-mail can be revoked but not
    // resent.
    flags.canResend = m_canInvite && invite.email.has_value();
    flags.canRevoke = m_canInvite;
    return flags;
}

std::optional<InviteCardView> GuestInvitesViewModel::cardOf(const QString &inviteId) const
{
    const std::optional<WorkspaceInvite> invite = inviteOf(inviteId);
    if (!invite)
        return std::nullopt;
    // The card depends on the clock's current time, so the same invite may give another card
    // later. Calling refreshCards again brings the rows up to date without a store change.
    InviteCardView card = inviteCardView(*invite, m_clock.now(), linkOf(inviteId), flagsOf(*invite));
    // The panel gives its cards no share action.
    card.share = false;
    // With sharing off, the action sheet is worth opening only if resend or revoke is left. A card
    // with neither gets false here, and runActions then stops before opening an empty sheet.
    card.sheetOpens = card.sheetOpens && (card.resend || card.revoke);
    return card;
}

QStringList GuestInvitesViewModel::cardIds() const
{
    QStringList ids;
    for (const WorkspaceInvite &invite : shownInvites())
        ids << invite.id;
    return ids;
}

void GuestInvitesViewModel::refreshCards()
{
    std::vector<QVariantMap> rows;
    for (const WorkspaceInvite &invite : shownInvites()) {
        const std::optional<InviteCardView> card = cardOf(invite.id);
        if (!card)
            continue;
        rows.push_back({
            {QStringLiteral("id"), invite.id},
            {QStringLiteral("dimmed"), card->dimmed},
            {QStringLiteral("icon"), card->icon},
            {QStringLiteral("title"), card->title},
            {QStringLiteral("dateLine"), card->dateLine},
            {QStringLiteral("link"), card->link},
            {QStringLiteral("usesLine"), card->usesLine},
            {QStringLiteral("emailLine"), card->emailLine},
            {QStringLiteral("progress"), card->progress},
            {QStringLiteral("resentNote"), card->resentNote},
            {QStringLiteral("sheetOpens"), card->sheetOpens},
        });
    }
    m_cards->setRows(std::move(rows));
}

void GuestInvitesViewModel::onStore()
{
    if (m_disposed)
        return;
    // The rows are replaced before the signal, so a handler that reads "list" from body finds the
    // matching cards already in the model.
    refreshCards();
    emit changed();
    if (!m_store)
        return;
    // The error is taken rather than just read, so that one failure does not raise a toast again
    // on every later change.
    if (const std::optional<QString> error = m_store->takeActionError())
        m_overlays.showToast(*error, AppToastTone::Failure);
}

void GuestInvitesViewModel::show()
{
    if (m_disposed || !m_canRead)
        return;
    QPointer self(this);
    // Queued, so the load starts on a later pass of the event loop and not inside the caller's own
    // work. The conditions are tested again in the lambda because dispose may run, or the store
    // may go away, in between.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->m_disposed && self->m_store)
                spawn(self->m_store->load(), "load the guest invites");
        },
        Qt::QueuedConnection);
}

void GuestInvitesViewModel::reload()
{
    if (!m_disposed && m_canRead && m_store)
        spawn(m_store->load(), "reload the guest invites");
}

void GuestInvitesViewModel::copy(const QString &inviteId)
{
    const std::optional<QString> link = linkOf(inviteId);
    if (m_disposed || !link || !m_clipboard)
        return;
    std::shared_ptr<TextClipboard> clipboard = m_clipboard;
    QPointer self(this);
    // The lambda object is a temporary that is gone while the coroutine may still wait, so its
    // state comes in as parameters, which live in the coroutine's frame, and not as captures. The
    // shared pointer keeps the clipboard alive until the write ends.
    spawn([](std::shared_ptr<TextClipboard> clipboard, QString link,
             QPointer<GuestInvitesViewModel> self) -> QCoro::Task<> {
        const bool written = co_await clipboard->setText(link);
        if (written && self && !self->m_disposed)
            self->m_overlays.showToast(guest_invite_texts::kLinkCopied);
    }(clipboard, *link, self), "copy a guest invite link");
}

void GuestInvitesViewModel::create()
{
    spawn(runCreate(), "create a guest invite");
}

QCoro::Task<> GuestInvitesViewModel::runCreate()
{
    QPointer<WorkspaceInvitesStore> store = m_store;
    if (m_disposed || !m_canInvite || !store || store->isCreating())
        co_return;
    ModalRequest request;
    request.source = sheetSource();
    request.placement = PaneModalPlacement::Bottom;
    request.properties = {{QStringLiteral("panel"), QVariant::fromValue<QObject *>(this)}};
    QPointer self(this);
    const std::optional<QVariant> answer = co_await m_overlays.open(std::move(request));
    // self is tested first, since m_disposed may not be read once this object is gone. A sheet
    // closed without a map as its answer also ends here.
    if (!self || m_disposed || !store || !answer || !answer->canConvert<QVariantMap>())
        co_return;
    const QVariantMap result = answer->toMap();
    const std::optional<QString> email = nonBlank(result.value(QStringLiteral("email")));
    // No e-mail means a link invite. One that is present but not plausible creates nothing, rather
    // than falling back to a link.
    if (email && !guestInvitePlausible(*email))
        co_return;
    std::optional<QString> label = nonBlank(result.value(QStringLiteral("label")));
    if (label)
        label = guestInviteNoteFitted(*label);
    // The expiry is 604'800 seconds, that is 7 × 86'400, or seven days. No member is read after
    // this await, so self needs no further test.
    co_await store->create(email, label, Duration(kGuestInviteExpiry));
}

void GuestInvitesViewModel::openActions(const QString &inviteId)
{
    spawn(runActions(inviteId), "guest invite actions");
}

// The id is taken by value because the coroutine outlives the call in openActions, whose argument
// is only a reference.
QCoro::Task<> GuestInvitesViewModel::runActions(QString inviteId)
{
    const std::optional<InviteCardView> card = cardOf(inviteId);
    if (m_disposed || !card || !card->sheetOpens)
        co_return;
    ModalRequest request;
    request.source = actionSheetSource();
    request.placement = PaneModalPlacement::Bottom;
    request.properties = {
        {QStringLiteral("inviteId"), inviteId},
        {QStringLiteral("title"), card->title},
        {QStringLiteral("share"), false},
        {QStringLiteral("resend"), card->resend},
        {QStringLiteral("revoke"), card->revoke},
    };
    QPointer self(this);
    const std::optional<QVariant> answer = co_await m_overlays.open(std::move(request));
    if (!self || m_disposed || !answer || !m_store)
        co_return;
    const QString choice = answer->toString();
    // The choice must be one the card offered when the sheet opened. The invite itself is looked
    // up afresh, as the list can change meanwhile; if it has gone, nothing is sent.
    if (choice == u"resend" && card->resend) {
        if (const std::optional<WorkspaceInvite> invite = inviteOf(inviteId)) {
            QPointer<WorkspaceInvitesStore> store = m_store;
            co_await store->resend(*invite);
        }
    } else if (choice == u"revoke" && card->revoke) {
        co_await runRevoke(inviteId);
    }
}

QCoro::Task<> GuestInvitesViewModel::runRevoke(QString inviteId)
{
    // The right is tested here too, because this coroutine is public and can be started without
    // runActions and its card check.
    if (m_disposed || !m_canInvite)
        co_return;
    ModalRequest request;
    request.source = revokeQuestionSource();
    request.inPane = true;
    QPointer self(this);
    const std::optional<QVariant> answer = co_await m_overlays.open(std::move(request));
    // Only "Отозвать" answers yes; any other way of closing does nothing.
    if (!self || m_disposed || !answer || answer->toBool() != true || !m_store)
        co_return;
    if (const std::optional<WorkspaceInvite> invite = inviteOf(inviteId)) {
        QPointer<WorkspaceInvitesStore> store = m_store;
        co_await store->revoke(*invite);
    }
}

} // namespace quillora

#include "moc_guest_invites_view_model.cpp"
