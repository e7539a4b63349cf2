/*
 * Runs the own profile form between four text fields and the profile store. A store change passes
 * through fillFrom, which moves the baseline and, unless the person has typed, the fields; typing
 * marks the form dirty. Changes are judged by comparing the fields with the baseline, and the same
 * comparison decides whether saving is possible and whether leaving needs a question. start must
 * run before the model follows the store, and dispose ends that for good. The coroutines check
 * that the model still exists before they touch it after a wait.
 */
#include "features/users/presentation/profile_screen_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/users/presentation/user_row_view.h"
#include "ui/kit/overlays.h"

#include <QTimer>

namespace quillora {

namespace {

constexpr ProfileField kFields[] = {ProfileField::firstName, ProfileField::lastName,
                                    ProfileField::jobTitle, ProfileField::about};

} // namespace

QUrl profileScreenSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/users/presentation/ProfileScreen.qml"));
}

ProfileScreenModel::ProfileScreenModel(ProfileStore &store, Overlays &overlays,
                                       AvatarUploader::Frame frame, Pop pop, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_overlays(overlays),
      m_frame(std::move(frame)),
      m_pop(std::move(pop))
{
    // The four fields share one slot; m_filling tells it whether the text came from the person or
    // from fillFrom.
    for (TextEditingController &field : m_fields)
        connect(&field, &TextEditingController::changed, this, &ProfileScreenModel::onTyped);
}

ProfileScreenModel::~ProfileScreenModel()
{
    dispose();
}

void ProfileScreenModel::start()
{
    if (m_shown || m_disposed)
        return;
    m_shown = true;
    m_storeConnection = connect(&m_store, &ProfileStore::changed, this,
                                &ProfileScreenModel::onStoreChanged);
    fillFrom(m_store.profile());
    rebuild();
    // After the frame: a load the application already started is not repeated.
    QPointer self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isShown() && self->m_store.phase() == ProfilePhase::idle)
            spawn(self->m_store.load(), "load the profile");
    });
}

void ProfileScreenModel::dispose()
{
    if (m_disposed)
        return;
    // Makes the destructor's call harmless after an explicit dispose, and keeps a later start from
    // connecting again.
    m_disposed = true;
    disconnect(m_storeConnection);
}

void ProfileScreenModel::onStoreChanged()
{
    if (!isShown())
        return;
    fillFrom(m_store.profile());
    rebuild();
}

void ProfileScreenModel::onTyped()
{
    if (m_filling || m_disposed)
        return;
    m_dirty = true;
    rebuild();
}

void ProfileScreenModel::fillFrom(const std::optional<WorkspaceUser> &profile)
{
    // A store change that leaves the profile equal to the baseline ends here, so the fields are
    // not rewritten for it.
    if (!profile || profile == m_baseline)
        return;
    // The baseline moves even when typed text stays in the fields, so isChanged and saveNow
    // compare with the newest profile. If the person typed "B" over "A" and the store then
    // delivers "B", that field no longer counts as changed.
    m_baseline = profile;
    if (m_dirty)
        return;
    // Keeps onTyped from taking these setText calls for typing, which would set m_dirty and block
    // later fills.
    m_filling = true;
    for (ProfileField which : kFields)
        field(which).setText(storedProfileValue(*profile, which));
    m_filling = false;
}

// --- checks

QString ProfileScreenModel::counter(ProfileField which) const
{
    // The enum value is the index into m_fields, so the order of ProfileField and of the field
    // array must agree.
    return profileCounter(m_fields[int(which)].text(), which);
}

std::optional<QString> ProfileScreenModel::refusal(ProfileField which) const
{
    return profileFieldRefusal(m_fields[int(which)].text(), which);
}

std::optional<QString> ProfileScreenModel::formRefusal() const
{
    for (ProfileField which : kFields) {
        if (auto message = refusal(which))
            return message;
    }
    return std::nullopt;
}

// Goes by the values and not by m_dirty: text typed and then put back counts as unchanged, as do
// blanks added around a value. A staged or removed photo is a change even with the texts
// untouched.
bool ProfileScreenModel::isChanged() const
{
    if (!m_baseline)
        return false;
    for (ProfileField which : kFields) {
        if (trimUnicode(m_fields[int(which)].text()) != storedProfileValue(*m_baseline, which))
            return true;
    }
    return m_store.stagedAvatarId().has_value() || m_store.avatarRemoved();
}

bool ProfileScreenModel::isSavable() const
{
    return isChanged() && !formRefusal() && !m_store.saving() && m_store.profile().has_value();
}

QString ProfileScreenModel::body() const
{
    // A held profile comes before the phase, so a failed reload leaves the form in place.
    if (m_store.profile())
        return QStringLiteral("form");
    return m_store.phase() == ProfilePhase::failed ? QStringLiteral("failed")
                                                   : QStringLiteral("loading");
}

QString ProfileScreenModel::loadError() const
{
    const QString text = m_store.error().value_or(QString());
    return trimUnicode(text).isEmpty() ? profile_texts::kLoadFailed : text;
}

QString ProfileScreenModel::email() const
{
    const auto &profile = m_store.profile();
    return profile && profile->email ? trimUnicode(*profile->email) : QString();
}

void ProfileScreenModel::setInDetailPane(bool inside)
{
    if (m_inDetailPane == inside)
        return;
    m_inDetailPane = inside;
    rebuild();
}

// --- the photo block

QString ProfileScreenModel::initials() const
{
    const auto &profile = m_store.profile();
    return profile ? UserRowView(*profile).initials() : QStringLiteral("?");
}

QString ProfileScreenModel::avatarUrl() const
{
    // hasPhoto has checked both the profile and its avatarUrl, which makes the two dereferences
    // valid.
    return hasPhoto() ? *m_store.profile()->avatarUrl : QString();
}

bool ProfileScreenModel::hasPhoto() const
{
    const auto &profile = m_store.profile();
    return profile && profile->avatarUrl && !m_store.avatarRemoved();
}

QString ProfileScreenModel::previewPath() const
{
    const auto &file = m_store.stagedAvatarFile();
    return isStaged() && file ? file->locator : QString();
}

QUrl ProfileScreenModel::previewSource() const
{
    const QString path = previewPath();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString ProfileScreenModel::chooseLabel() const
{
    return isRemovable() ? profile_texts::kReplacePhoto : profile_texts::kAddPhoto;
}

QString ProfileScreenModel::pendingNote() const
{
    // The order decides which note wins: an avatar error suppresses both notes, and a removal
    // comes before a staged photo.
    if (m_store.avatarError())
        return {};
    if (m_store.avatarRemoved())
        return profile_texts::kRemovalPending;
    return isStaged() ? profile_texts::kPhotoPending : QString();
}

// --- actions

void ProfileScreenModel::save()
{
    spawn(saveNow(), "save the profile");
}

QCoro::Task<> ProfileScreenModel::saveNow()
{
    // The conditions are tested again here because save can be called whatever isSavable last
    // said; a second call during a running save ends here.
    if (!isShown() || !m_baseline || m_store.saving() || formRefusal() || !isChanged())
        co_return;
    const WorkspaceUser baseline = *m_baseline;
    // The edits are fixed before the wait below, so later typing does not alter what is sent.
    // Fields equal to the baseline go as none or unset.
    const std::optional<QString> first = firstNameToSend(firstName()->text(), baseline);
    const ProfileEdit<QString> last =
        profileEditFor(lastName()->text(), baseline, ProfileField::lastName);
    const ProfileEdit<QString> job =
        profileEditFor(jobTitle()->text(), baseline, ProfileField::jobTitle);
    const ProfileEdit<QString> aboutEdit =
        profileEditFor(about()->text(), baseline, ProfileField::about);

    QPointer self(this);
    const bool saved = co_await m_store.save(first, last, job, aboutEdit);
    // The model may be destroyed during the wait, so the pointer is tested before isShown, which
    // already needs a living object.
    if (!self || !isShown())
        co_return;
    if (saved) {
        // Both resets must come before fillFrom: m_dirty would keep it from writing the fields,
        // and a baseline already equal to the saved profile would make it return at once. A name
        // typed with blanks around it then shows as the store holds it.
        m_dirty = false;
        m_baseline.reset();
        fillFrom(m_store.profile());
        rebuild();
        m_overlays.showToast(profile_texts::kSaved, AppToastTone::Success);
        co_return;
    }
    if (const auto &error = m_store.saveError())
        m_overlays.showToast(*error, AppToastTone::Failure);
    rebuild();
}

void ProfileScreenModel::retryLoad()
{
    if (isShown())
        spawn(m_store.load(), "load the profile again");
}

void ProfileScreenModel::choosePhoto()
{
    // Choosing and removing are both refused during an upload, so neither can change the staged
    // photo under it.
    if (!isShown() || isUploading())
        return;
    spawn(m_store.chooseAvatar(m_frame), "choose a profile photo");
}

void ProfileScreenModel::removePhoto()
{
    if (!isShown() || isUploading())
        return;
    m_store.removeAvatar();
}

// --- leaving

void ProfileScreenModel::back()
{
    // When holdPop returns true the question has taken over, and askAndLeave does the pop if the
    // person agrees.
    if (!holdPop() && m_pop)
        m_pop();
}

bool ProfileScreenModel::holdPop()
{
    if (!isShown() || !isChanged())
        return false;
    // While the question is open, further attempts to leave are still held but open no second
    // dialog.
    if (!m_asking)
        spawn(askAndLeave(), "ask before leaving the profile");
    return true;
}

// Touches no member after its wait, so the check that the model still exists can be left to
// askAndLeave.
QCoro::Task<bool> ProfileScreenModel::mayLeave()
{
    ConfirmRequest request;
    request.title = profile_texts::kLeaveTitle;
    request.message = profile_texts::kLeaveMessage;
    request.confirmLabel = profile_texts::kLeaveGo;
    request.cancelLabel = profile_texts::kLeaveStay;
    const bool leave = co_await m_overlays.confirm(std::move(request));
    co_return leave;
}

QCoro::Task<> ProfileScreenModel::askAndLeave()
{
    // Set before the wait and cleared after either answer, so that staying allows the question to
    // be asked again next time.
    m_asking = true;
    QPointer self(this);
    const bool leave = co_await mayLeave();
    if (!self)
        co_return;
    m_asking = false;
    // Pops directly and not through back, where the still unsaved changes would raise the question
    // again. The screen may have been disposed while the dialog was open, hence the repeated
    // isShown.
    if (leave && isShown() && m_pop)
        m_pop();
}

} // namespace quillora

#include "moc_profile_screen_model.cpp"
