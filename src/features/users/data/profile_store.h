#pragma once
// The signed-in user's own profile: read from the profile client, saved with optimistic
// versioning, with an avatar draft (a photo uploaded and staged for the next save, or the
// removal of the photo), and read again when another device saved a newer version
// ("workspace.user.profile_changed").
//
// One read at a time with at most one more queued behind it; one save at a time; one upload
// at a time. clear() moves the generation, so answers of the previous session are dropped.
// Requests keep the profile client's own long safety time-out.

#include "core/async/subscriptions.h"
#include "core/util/enum_names.h"
#include "features/attachments/data/avatar_uploader.h"
#include "features/users/data/profile_api.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class RealtimeConnection;
class SocketEvent;

enum class ProfilePhase { idle, loading, ready, failed };
QUILLORA_ENUM_NAMES(ProfilePhase,
                    {ProfilePhase::idle, "idle"},
                    {ProfilePhase::loading, "loading"},
                    {ProfilePhase::ready, "ready"},
                    {ProfilePhase::failed, "failed"});

enum class AvatarPhase { idle, uploading, staged, failed };
QUILLORA_ENUM_NAMES(AvatarPhase,
                    {AvatarPhase::idle, "idle"},
                    {AvatarPhase::uploading, "uploading"},
                    {AvatarPhase::staged, "staged"},
                    {AvatarPhase::failed, "failed"});

class ProfileStore : public QObject {
    Q_OBJECT
public:
    using TokenProvider = std::function<std::optional<QString>()>;
    using UserIdProvider = std::function<std::optional<QString>()>;
    using Revalidate = std::function<void()>;

    // "Ничего не изменилось", shown when the server found nothing to change.
    static const QString kUnchangedText;

    // `ownUserId` gives the signed-in user's id; `onSessionInvalid` (may be empty) runs when a
    // request finds the session invalid. Subscribes to the connection's events at once. `api`,
    // `uploader` and `realtime` must outlive the store.
    ProfileStore(ProfileApi &api, AvatarUploader &uploader, UserIdProvider ownUserId,
                 RealtimeConnection &realtime, TokenProvider sessionToken,
                 Revalidate onSessionInvalid = {}, QObject *parent = nullptr);
    ~ProfileStore() override;

    const std::optional<WorkspaceUser> &profile() const { return m_profile; }
    ProfilePhase phase() const { return m_phase; }
    const std::optional<QString> &error() const { return m_error; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    AvatarPhase avatarPhase() const { return m_avatarPhase; }
    double avatarProgress() const { return m_avatarProgress; }
    const std::optional<QString> &avatarError() const { return m_avatarError; }
    const std::optional<QString> &stagedAvatarId() const { return m_stagedAvatarId; }
    const std::optional<PickedFile> &stagedAvatarFile() const { return m_stagedAvatarFile; }
    bool avatarRemoved() const { return m_avatarRemoved; }

    // Reads the profile; while a read runs, asks for one more read after it.
    QCoro::Task<> load();
    // Saves the given changes and the avatar draft. `firstName` none leaves it as it is; the
    // edits default to "leave as it is". True when the server took the change.
    QCoro::Task<bool> save(std::optional<QString> firstName = std::nullopt,
                           ProfileEdit<QString> lastName = {},
                           ProfileEdit<QString> jobTitle = {},
                           ProfileEdit<QString> about = {});
    // Lets the person pick a photo, frame it with `frame` and upload it; an uploaded photo is
    // staged and saved at once.
    QCoro::Task<> chooseAvatar(AvatarUploader::Frame frame);
    // Marks the photo for removal with the next save (drops a staged one).
    void removeAvatar();
    // Forgets the profile and every draft (sign-out).
    void clear();
    void dispose();

signals:
    void changed();

private:
    void adopt(const WorkspaceUser &profile);
    void clearAvatarDraft();
    void onEvent(const SocketEvent &event);
    void revalidate();
    void notify();
    bool isCurrent(quint64 generation) const { return !m_disposed && generation == m_generation; }

    ProfileApi &m_api;
    AvatarUploader &m_uploader;
    UserIdProvider m_ownUserId;
    TokenProvider m_sessionToken;
    Revalidate m_onSessionInvalid;

    std::optional<WorkspaceUser> m_profile;
    ProfilePhase m_phase = ProfilePhase::idle;
    std::optional<QString> m_error;
    bool m_saving = false;
    std::optional<QString> m_saveError;
    AvatarPhase m_avatarPhase = AvatarPhase::idle;
    double m_avatarProgress = 0;
    std::optional<QString> m_avatarError;
    std::optional<QString> m_stagedAvatarId;
    std::optional<PickedFile> m_stagedAvatarFile;
    bool m_avatarRemoved = false;
    bool m_loading = false;
    bool m_reloadQueued = false;
    quint64 m_generation = 0;
    bool m_disposed = false;
    Subscriptions m_subscriptions;
};

} // namespace quillora
