/*
 * Builds gazebo view models and starts gazebo actions with services borrowed from the composition
 * root. The factories first ask the root for what they need of the window and return null or false
 * before creating anything when it is absent. Models are handed to the caller's owner object,
 * while the invite adapter and the accept flow are made on first use and kept here for reuse.
 * Coroutines are started through spawn, so the methods return before the work is done. Callbacks
 * hold the home weakly, because a click can arrive after the home is gone.
 */
#include "app/gazebo_screens.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "core/net/api_conventions.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/call/gazebo_recording_controller.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_model.h"
#include "features/gazebos/presentation/gazebo_recording_indicator_model.h"
#include "features/gazebos/recordings/group_gazebo_recordings_model.h"
#include "features/gazebos/recordings/recording_history_opener.h"
#include "features/gazebos/screens/gazebo_invitation_accept_flow.h"
#include "features/gazebos/screens/gazebo_invitation_card_inputs.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "features/gazebos/screens/gazebo_invite_sheet.h"
#include "features/gazebos/screens/gazebo_invite_sheet_model.h"
#include "features/gazebos/screens/gazebos_screen_model.h"
#include "features/home/presentation/home_view_model.h"
#include "features/users/data/user_directory_store.h"
#include "ui/kit/page_stack.h"

namespace quillora {

// The call screen's invite button: the directory of the workspace, the sheet over it, and the
// invitation controller that sends.
class GazeboScreens::CallInvites final : public GazeboCallInvites {
public:
    // Holds only a reference, so the root must outlive this object.
    explicit CallInvites(QuilloraApp &root) : m_root(root) {}

    bool directoryNeedsLoad() const override
    {
        // A directory in any phase but these two is left alone, so opening the sheet again does
        // not start another load, while a failed load gets a new try.
        const UserDirectoryPhase phase = m_root.directory().phase();
        return phase == UserDirectoryPhase::idle || phase == UserDirectoryPhase::failed;
    }
    QCoro::Task<> loadDirectory() override { return m_root.directory().load(); }
    // The query is kept in the directory store that the root shares, not in the sheet, so it has
    // to be emptied explicitly.
    void resetDirectoryQuery() override { m_root.directory().setQuery(QString()); }
    QUrl sheetSource() const override
    {
        return QUrl(
            QStringLiteral("qrc:/Quillora/features/gazebos/screens/GazeboCallInviteSheet.qml"));
    }
    QCoro::Task<bool> send(QString gazeboId, QString userId) override
    {
        return m_root.invitations().send(std::move(gazeboId), std::move(userId));
    }

private:
    QuilloraApp &m_root;
};

GazeboScreens::GazeboScreens(QuilloraApp &root) : m_root(root) {}

// Defined here rather than in the header because the unique_ptr members need the complete
// CallInvites and GazeboInvitationAcceptFlow types to delete them, and the header only declares
// those.
GazeboScreens::~GazeboScreens() = default;

QObject *GazeboScreens::newGazebosScreen(HomeViewModel *home, QObject *owner, bool besideCall)
{
    Overlays *overlays = m_root.overlays();
    PageStack *pages = m_root.pages();
    if (!overlays || !pages)
        return nullptr;
    GazebosScreenInputs inputs;
    // The callbacks below live as long as the screen model, which may be longer than the home; the
    // weak pointer then turns a click into nothing.
    QPointer<HomeViewModel> shell(home);
    // Without a home nobody can manage gazebos; the list is still built.
    inputs.canManage = home && home->isAdministrator();
    inputs.showParticipantCount = besideCall;
    if (besideCall) {
        // The selection is read once, when the screen is made; without a home no row is selected.
        inputs.selectedGazeboId = home ? home->desktopGazeboId() : std::nullopt;
        inputs.onSelect = [shell](const Gazebo &gazebo) {
            if (shell)
                shell->switchDesktopGazebo(gazebo);
        };
    } else {
        inputs.onSelect = [shell](const Gazebo &gazebo) {
            // Joining is a coroutine, so it is spawned; switching the pane's gazebo above is a
            // plain call.
            if (shell)
                spawn(shell->joinGazebo(gazebo), "join a gazebo");
        };
    }
    auto *screen = new GazebosScreenModel(m_root.gazebos(), *overlays, *pages, std::move(inputs),
                                          {}, owner);
    // Only the wide list has a selected row, the one that shows the recording of the call.
    if (besideCall)
        screen->setRecording(
            new GazeboRecordingIndicatorModel(&m_root.recording(), m_root.clock(), screen));
    return screen;
}

QObject *GazeboScreens::newInviteSheet(QObject *owner, const QStringList &excludedUserIds)
{
    UserDirectoryStore &directory = m_root.directory();
    auto *sheet = new GazeboInviteSheetModel(
        directory, QSet<QString>(excludedUserIds.begin(), excludedUserIds.end()), m_root.clock(),
        owner);
    // The sheet is opened before it is handed out, so the caller must not open it again.
    sheet->open();
    return sheet;
}

GazeboCallInvites *GazeboScreens::callInvites()
{
    // Made on the first call, then the same object is returned each time. The caller gets a
    // borrowed pointer, valid as long as this GazeboScreens.
    if (!m_callInvites)
        m_callInvites = std::make_unique<CallInvites>(m_root);
    return m_callInvites.get();
}

GazeboInvitationAcceptFlow *GazeboScreens::acceptFlow()
{
    // Checked on every call, before the stored flow is looked at, so a flow made earlier is not
    // handed out while there are no overlays. The callback may capture this because the flow is a
    // member and is destroyed with it.
    Overlays *overlays = m_root.overlays();
    if (!overlays)
        return nullptr;
    if (!m_acceptFlow)
        m_acceptFlow = std::make_unique<GazeboInvitationAcceptFlow>(
            m_root.invitations(), m_root.invitationCall(), *overlays,
            [this] { revealExistingCall(); });
    return m_acceptFlow.get();
}

void GazeboScreens::accept(const GazeboInvitationMessage &invitation)
{
    // Without overlays there is no flow, and the invitation is left unaccepted without any report.
    if (GazeboInvitationAcceptFlow *flow = acceptFlow())
        spawn(flow->run(invitation), "accept a gazebo invitation");
}

GazeboInvitationCardInputs GazeboScreens::invitationCardInputs(GazeboInvitationCardInputs inputs)
{
    return withInvitationProgress(std::move(inputs), &m_root.invitations(),
                                  &m_root.invitationCall());
}

bool GazeboScreens::openRecordings(const QString &gazeboId,
                                   const std::optional<QString> &sessionId, bool showSummary)
{
    PageStack *pages = m_root.pages();
    // The ids may come from a message's payload: only ids the request paths can carry open.
    if (!pages || !isUsablePathSegment(gazeboId) || (sessionId && !isUsablePathSegment(*sessionId)))
        return false;
    // An absent session id passes the check above and stays absent here, which opens the list
    // instead of one session.
    RecordingHistoryStart start;
    start.gazeboId = gazeboId;
    start.initialSessionId = sessionId;
    start.initialShowSummary = showSummary;
    spawn(openRecordingHistory(*pages, m_root.gazebos(), m_root.clock(), createQtMediaPlayback,
                               std::move(start)),
          "open a gazebo's recordings");
    // Says that the ids were accepted and the opening was started, not that the recordings have
    // loaded.
    return true;
}

QObject *GazeboScreens::newGroupRecordings(QObject *owner, const QString &chatId, bool canManage)
{
    Overlays *overlays = m_root.overlays();
    PageStack *pages = m_root.pages();
    if (!overlays || !pages)
        return nullptr;
    QuilloraApp *root = &m_root;
    return new GroupGazeboRecordingsModel(
        m_root.gazebos(), chatId, canManage, *overlays,
        [root, pages](const QString &gazeboId, const GazeboRecordingSessionSummary &session) {
            // The row already holds the session's summary, so it is passed whole, where
            // openRecordings has just an id to give.
            RecordingHistoryStart start;
            start.gazeboId = gazeboId;
            start.initialSession = session;
            spawn(openRecordingHistory(*pages, root->gazebos(), root->clock(),
                                       createQtMediaPlayback, std::move(start)),
                  "open a group's recording");
        },
        {}, owner);
}

void GazeboScreens::revealExistingCall()
{
    // Two separate checks: the weak pointer covers a deleted home, isDisposed() one that has been
    // shut down while its object still exists. Either way the page stack is used instead, and
    // without a page stack nothing happens.
    if (m_home && !m_home->isDisposed()) {
        spawn(m_home->openActiveCall(), "show the running call");
        return;
    }
    if (PageStack *pages = m_root.pages())
        pages->popToFirst();
}

} // namespace quillora
