#include "app/gazebo_screens.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/call/gazebo_recording_controller.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_model.h"
#include "features/gazebos/presentation/gazebo_recording_indicator_model.h"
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
    explicit CallInvites(QuilloraApp &root) : m_root(root) {}

    bool directoryNeedsLoad() const override
    {
        const UserDirectoryPhase phase = m_root.directory().phase();
        return phase == UserDirectoryPhase::idle || phase == UserDirectoryPhase::failed;
    }
    QCoro::Task<> loadDirectory() override { return m_root.directory().load(); }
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

GazeboScreens::~GazeboScreens() = default;

QObject *GazeboScreens::newGazebosScreen(HomeViewModel *home, QObject *owner, bool besideCall)
{
    Overlays *overlays = m_root.overlays();
    PageStack *pages = m_root.pages();
    if (!overlays || !pages)
        return nullptr;
    GazebosScreenInputs inputs;
    QPointer<HomeViewModel> shell(home);
    inputs.canManage = home && home->isAdministrator();
    inputs.showParticipantCount = besideCall;
    if (besideCall) {
        inputs.selectedGazeboId = home ? home->desktopGazeboId() : std::nullopt;
        inputs.onSelect = [shell](const Gazebo &gazebo) {
            if (shell)
                shell->switchDesktopGazebo(gazebo);
        };
    } else {
        inputs.onSelect = [shell](const Gazebo &gazebo) {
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
    sheet->open();
    return sheet;
}

GazeboCallInvites *GazeboScreens::callInvites()
{
    if (!m_callInvites)
        m_callInvites = std::make_unique<CallInvites>(m_root);
    return m_callInvites.get();
}

GazeboInvitationAcceptFlow *GazeboScreens::acceptFlow()
{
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
    if (GazeboInvitationAcceptFlow *flow = acceptFlow())
        spawn(flow->run(invitation), "accept a gazebo invitation");
}

GazeboInvitationCardInputs GazeboScreens::invitationCardInputs(GazeboInvitationCardInputs inputs)
{
    return withInvitationProgress(std::move(inputs), &m_root.invitations(),
                                  &m_root.invitationCall());
}

void GazeboScreens::revealExistingCall()
{
    if (m_home && !m_home->isDisposed()) {
        spawn(m_home->openActiveCall(), "show the running call");
        return;
    }
    if (PageStack *pages = m_root.pages())
        pages->popToFirst();
}

} // namespace quillora
