/*
 * Keeps the signed-in user's profile and its avatar draft, and emits changed() as they move
 * through loading, saving and uploading. load(), save() and chooseAvatar() share a pattern: set a
 * busy mark, remember m_generation, await, then touch the state only if the store still exists and
 * isCurrent() holds. chooseAvatar() ends in save(), a version conflict in save() ends in load(),
 * and a realtime event about a newer version also starts load(). adopt() is where a received
 * profile is stored, and it refuses an older version.
 */
#include "features/users/data/profile_store.h"

#include "core/async/spawn.h"
#include "core/json/json.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/domain/socket_event.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace quillora {

namespace {

// Shown when the uploader failed without a text of its own.
const QString kAvatarNotUploaded = QStringLiteral("Фото не загрузилось");

} // namespace

const QString ProfileStore::kUnchangedText = QStringLiteral("Ничего не изменилось");

ProfileStore::ProfileStore(ProfileApi &api, AvatarUploader &uploader, UserIdProvider ownUserId,
                           RealtimeConnection &realtime, TokenProvider sessionToken,
                           Revalidate onSessionInvalid, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_uploader(uploader),
      m_ownUserId(std::move(ownUserId)),
      m_sessionToken(std::move(sessionToken)),
      m_onSessionInvalid(std::move(onSessionInvalid))
{
    // With a direct connection onEvent() runs inside the emission, so the event reference is valid
    // there. onEvent() does not keep it.
    m_subscriptions += connect(&realtime, &RealtimeConnection::events, this,
                               &ProfileStore::onEvent, Qt::DirectConnection);
}

ProfileStore::~ProfileStore()
{
    dispose();
}

// --- reading

QCoro::Task<> ProfileStore::load()
{
    // An empty provider counts as being signed out: the call returns without changing the phase or
    // notifying.
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || m_disposed)
        co_return;
    // The queue is a flag, not a counter: three calls during one read lead to a single further
    // read.
    if (m_loading) {
        m_reloadQueued = true;
        co_return;
    }
    m_loading = true;
    const quint64 generation = m_generation;
    m_phase = ProfilePhase::loading;
    m_error.reset();
    notify();

    // The store may be destroyed while the read is suspended, so `self` is tested before any
    // member is used afterwards.
    QPointer self(this);
    bool sessionInvalid = false;
    std::exception_ptr unexpected;
    try {
        const WorkspaceUser read = co_await m_api.read(*token);
        if (self && isCurrent(generation)) {
            adopt(read);
            m_phase = ProfilePhase::ready;
        }
    } catch (const ProfileException &error) {
        if (self && isCurrent(generation)) {
            m_error = error.message();
            m_phase = ProfilePhase::failed;
            sessionInvalid = dynamic_cast<const ProfileSessionInvalidException *>(&error) != nullptr;
        }
    } catch (...) {
        // Held back so that m_loading is released below before the exception leaves. Otherwise
        // later calls would just queue behind a read that has ended.
        unexpected = std::current_exception();
    }
    if (self && isCurrent(generation)) {
        m_loading = false;
        // The flag is cleared before the new read starts, so requests arriving during that read
        // can queue again.
        if (std::exchange(m_reloadQueued, false))
            spawn(load(), "profile reload");
        notify();
        // Runs after the state is settled and announced, so the callback does not meet a store
        // that still counts as loading.
        if (sessionInvalid)
            revalidate();
    }
    if (unexpected)
        std::rethrow_exception(unexpected);
}

void ProfileStore::adopt(const WorkspaceUser &profile)
{
    // Answers can arrive out of order, for example a slow read finishing after a save. With
    // version 7 held, a 6 is dropped, while another 7 replaces the held copy.
    if (m_profile && m_profile->profileVersion > profile.profileVersion)
        return; // a newer version is held already
    m_profile = profile;
    m_error.reset();
}

// --- saving

QCoro::Task<bool> ProfileStore::save(std::optional<QString> firstName,
                                     ProfileEdit<QString> lastName, ProfileEdit<QString> jobTitle,
                                     ProfileEdit<QString> about)
{
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    // A profile must have been read first, since its version goes with the request. A call during
    // a running save is refused with false, not queued.
    if (!token || !m_profile || m_saving || m_disposed)
        co_return false;
    ProfileEdit<QString> avatar;
    // Without a draft the edit stays unset and the photo is not mentioned in the request. A staged
    // id sets it, and a removal sets it to none, which is sent as null.
    if (m_stagedAvatarId)
        avatar = ProfileEdit<QString>::set(m_stagedAvatarId);
    else if (m_avatarRemoved)
        avatar = ProfileEdit<QString>::set(std::nullopt);
    m_saving = true;
    m_saveError.reset();
    const quint64 generation = m_generation;
    // Taken before notify() and the await, because listeners or a finished read may replace or
    // clear m_profile meanwhile.
    const qint64 expectedVersion = m_profile->profileVersion;
    notify();

    // The handlers just record what happened. C++ forbids co_await inside a handler, which the
    // conflict case needs for load(), and this way the check for a late answer stands once for all
    // outcomes.
    enum class Outcome { saved, unchanged, conflict, avatarUnavailable, sessionInvalid, failed };
    Outcome outcome = Outcome::saved;
    std::optional<WorkspaceUser> saved;
    QString message;
    std::exception_ptr unexpected;
    QPointer self(this);
    // The subclasses are caught before ProfileException; the base handler placed first would
    // swallow them and each failure would end as `failed`.
    try {
        saved = co_await m_api.update(*token, expectedVersion, std::move(firstName),
                                      std::move(lastName), std::move(jobTitle), std::move(about),
                                      std::move(avatar));
    } catch (const ProfileUnchangedException &) {
        outcome = Outcome::unchanged;
    } catch (const ProfileVersionConflictException &error) {
        outcome = Outcome::conflict;
        message = error.message();
    } catch (const ProfileAvatarUnavailableException &error) {
        outcome = Outcome::avatarUnavailable;
        message = error.message();
    } catch (const ProfileSessionInvalidException &error) {
        outcome = Outcome::sessionInvalid;
        message = error.message();
    } catch (const ProfileException &error) {
        // Also the client's own "Ничего не изменилось." when no field was to be sent.
        outcome = Outcome::failed;
        message = error.message();
    } catch (...) {
        unexpected = std::current_exception();
    }
    // If a save began in generation 3 and clear() made it 4, its answer is dropped here. m_saving
    // is left alone, since clear() has reset it and a save of the new session may own it by now.
    if (!self || !isCurrent(generation)) {
        if (unexpected)
            std::rethrow_exception(unexpected);
        co_return false; // a late answer changes nothing
    }
    m_saving = false;
    if (unexpected) {
        notify();
        std::rethrow_exception(unexpected);
    }
    switch (outcome) {
    case Outcome::saved:
        adopt(*saved);
        clearAvatarDraft();
        notify();
        co_return true;
    case Outcome::unchanged:
        m_saveError = kUnchangedText;
        notify();
        co_return false;
    case Outcome::conflict:
        // The newer version is read so the person sees it before saving again.
        m_saveError = message;
        notify();
        // If a read is running already, load() just queues another and returns at once. Nothing of
        // the store is used after this await, so it may be gone by then.
        co_await load();
        co_return false;
    case Outcome::avatarUnavailable:
        m_saveError = message;
        // The refused id is dropped so that the next save does not send it again.
        m_stagedAvatarId.reset();
        m_avatarPhase = AvatarPhase::failed;
        m_avatarError = message;
        notify();
        co_return false;
    case Outcome::sessionInvalid:
        m_saveError = message;
        notify();
        revalidate();
        co_return false;
    case Outcome::failed:
        m_saveError = message;
        notify();
        co_return false;
    }
    co_return false;
}

// --- avatar

QCoro::Task<> ProfileStore::chooseAvatar(AvatarUploader::Frame frame)
{
    if (m_avatarPhase == AvatarPhase::uploading || m_disposed)
        co_return;
    m_avatarPhase = AvatarPhase::uploading;
    m_avatarProgress = 0;
    m_avatarError.reset();
    const quint64 generation = m_generation;
    notify();

    QPointer self(this);
    // The uploader may call this after the store is gone or the session has changed, so `self` is
    // tested first and the generation next. Progress that arrives once the phase has left
    // `uploading` is ignored.
    AvatarUploader::Progress onProgress = [self, generation](double fraction) {
        if (!self || !self->isCurrent(generation) || self->m_avatarPhase != AvatarPhase::uploading
            || std::isnan(fraction))
            return;
        // A fraction of 1.2 is shown as 1 and -0.1 as 0. NaN had to be filtered out above, because
        // std::clamp would let it through.
        self->m_avatarProgress = std::clamp(fraction, 0.0, 1.0);
        self->notify();
    };
    std::optional<AvatarUpload> upload;
    std::exception_ptr unexpected;
    try {
        upload = co_await m_uploader.pickAndUpload(std::move(frame), std::move(onProgress));
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (!self || !isCurrent(generation)) {
        if (unexpected)
            std::rethrow_exception(unexpected);
        co_return;
    }
    if (unexpected) {
        // Not left uploading for ever.
        m_avatarPhase = AvatarPhase::failed;
        m_avatarError = kAvatarNotUploaded;
        notify();
        std::rethrow_exception(unexpected);
    }
    // Cancelling is no failure: a photo staged earlier keeps its `staged` phase.
    if (!upload) {
        // Nothing picked, or the framing was cancelled.
        m_avatarPhase = m_stagedAvatarId ? AvatarPhase::staged : AvatarPhase::idle;
        notify();
        co_return;
    }
    // An upload without an attachment id counts as failed even when no error is given, since
    // save() would have nothing to send.
    if (upload->error || !upload->attachmentId) {
        m_avatarPhase = AvatarPhase::failed;
        m_avatarError = upload->error.value_or(kAvatarNotUploaded);
        notify();
        co_return;
    }
    // The draft has to be complete before save() below, which reads m_stagedAvatarId. A new photo
    // also cancels a pending removal.
    m_stagedAvatarId = upload->attachmentId;
    m_stagedAvatarFile = upload->file;
    m_avatarRemoved = false;
    m_avatarPhase = AvatarPhase::staged;
    m_avatarProgress = 1;
    notify();
    // The photo is saved at once, without other changes.
    co_await save();
}

void ProfileStore::removeAvatar()
{
    if (m_disposed)
        return;
    // With neither a saved photo nor a staged one there is nothing to remove, and no draft is made
    // that would send a needless null.
    const bool hasPhoto = m_profile && m_profile->avatarUrl;
    if (!hasPhoto && !m_stagedAvatarId)
        return;
    m_stagedAvatarId.reset();
    m_stagedAvatarFile.reset();
    m_avatarRemoved = true;
    m_avatarPhase = AvatarPhase::idle;
    m_avatarError.reset();
    notify();
}

void ProfileStore::clearAvatarDraft()
{
    m_stagedAvatarId.reset();
    m_stagedAvatarFile.reset();
    m_avatarRemoved = false;
    m_avatarProgress = 0;
    m_avatarError.reset();
    m_avatarPhase = AvatarPhase::idle;
}

// --- realtime, lifecycle

void ProfileStore::onEvent(const SocketEvent &event)
{
    if (m_disposed || event.type() != QLatin1String("workspace.user.profile_changed"))
        return;
    // This is the event's own version, not the profile version inside its data. An event without
    // one is accepted; one with a value other than 1 is ignored.
    if (const auto version = event.version(); version && *version != 1)
        return;
    const Json &data = event.data();
    const Json *userId = findMember(data, "userId");
    const Json *version = findMember(data, "version");
    if (!userId || !userId->is_string() || !version || !version->is_number_integer())
        return;
    // Before the first read there is no profile to take the id from, so the provider is asked. If
    // that gives none, the event is ignored.
    const std::optional<QString> ownId =
        m_profile ? std::optional(m_profile->id) : (m_ownUserId ? m_ownUserId() : std::nullopt);
    if (!ownId || toQString(userId->get_ref<const std::string &>()) != *ownId)
        return;
    // Holding version 5, an event for 5 is old news and one for 6 starts a read. Without a profile
    // any version starts one.
    if (m_profile && m_profile->profileVersion >= version->get<qint64>())
        return;
    spawn(load(), "profile reload");
}

void ProfileStore::clear()
{
    // Suspended reads, saves and uploads now fail isCurrent() and leave the state alone. The busy
    // marks can therefore be reset at once, and the next session need not wait for old requests.
    ++m_generation;
    m_loading = false;
    m_reloadQueued = false;
    m_profile.reset();
    m_phase = ProfilePhase::idle;
    m_error.reset();
    m_saveError.reset();
    m_saving = false;
    clearAvatarDraft();
    notify();
}

void ProfileStore::dispose()
{
    // The destructor calls this too, so an earlier explicit call must make the second one do
    // nothing.
    if (m_disposed)
        return;
    // From here isCurrent() is false and notify() is silent, so a request still running ends
    // without changing state or emitting, even though the object exists.
    m_disposed = true;
    m_subscriptions.clear();
}

void ProfileStore::revalidate()
{
    if (m_onSessionInvalid)
        m_onSessionInvalid();
}

void ProfileStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_profile_store.cpp"
