#pragma once
// The own profile screen's state and rules over the application's ProfileStore: a local copy
// of the four text fields compared with a baseline profile, the checks under each field, one
// save of what changed, the photo block and the leave guard. ProfileScreen.qml only lays this
// object out.
//
// The form follows the store while it is clean; once the person typed, later versions from the
// store only move the baseline, so the typed text survives and "changed" is judged against the
// newest version. Every continuation after an await checks that the screen is still shown.
//
//     ProfileScreenModel model(store, overlays, frame, [&pages] { pages.pop(); });
//     model.start();              // binds to the store; loads after the frame when idle
//     model.firstName()->setText(QStringLiteral("Аня"));
//     model.save();               // "Профиль сохранён" on success

#include "features/attachments/data/avatar_uploader.h"
#include "features/users/data/profile_store.h"
#include "features/users/presentation/profile_form_rules.h"
#include "ui/kit/text_editing_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillora {

class Overlays;

// The screen's document, pushed as a page of its own (it makes its model over the application's
// profile store).
QUrl profileScreenSource();
inline const QString kProfilePageKey = QStringLiteral("profile-page");

class ProfileScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillora::TextEditingController *firstName READ firstName CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *lastName READ lastName CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *jobTitle READ jobTitle CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *about READ about CONSTANT)
    Q_PROPERTY(QString firstNameCounter READ firstNameCounter NOTIFY changed)
    Q_PROPERTY(QString lastNameCounter READ lastNameCounter NOTIFY changed)
    Q_PROPERTY(QString jobTitleCounter READ jobTitleCounter NOTIFY changed)
    Q_PROPERTY(QString aboutCounter READ aboutCounter NOTIFY changed)
    // The message under each field; empty when it passes.
    Q_PROPERTY(QString firstNameError READ firstNameError NOTIFY changed)
    Q_PROPERTY(QString lastNameError READ lastNameError NOTIFY changed)
    Q_PROPERTY(QString jobTitleError READ jobTitleError NOTIFY changed)
    Q_PROPERTY(QString aboutError READ aboutError NOTIFY changed)
    Q_PROPERTY(bool formChanged READ isChanged NOTIFY changed)
    Q_PROPERTY(bool savable READ isSavable NOTIFY changed)
    Q_PROPERTY(bool saving READ isSaving NOTIFY changed)
    // "loading" (no profile yet), "failed" (no profile, the load failed) or "form".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    // The trimmed e-mail; empty: the e-mail block is not shown.
    Q_PROPERTY(QString email READ email NOTIFY changed)
    // Set by the view: inside a detail pane there is no back button and the save button lies
    // under the form.
    Q_PROPERTY(bool inDetailPane READ inDetailPane WRITE setInDetailPane NOTIFY changed)
    // The photo block.
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY changed)
    Q_PROPERTY(bool staged READ isStaged NOTIFY changed)
    Q_PROPERTY(QString previewPath READ previewPath NOTIFY changed)
    // The staged file as a local file address (empty without one): a drive letter or a "#" in
    // the path stays part of the path.
    Q_PROPERTY(QUrl previewSource READ previewSource NOTIFY changed)
    Q_PROPERTY(bool uploading READ isUploading NOTIFY changed)
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY changed)
    Q_PROPERTY(QString chooseLabel READ chooseLabel NOTIFY changed)
    Q_PROPERTY(bool removable READ isRemovable NOTIFY changed)
    Q_PROPERTY(QString photoError READ photoError NOTIFY changed)
    Q_PROPERTY(QString pendingNote READ pendingNote NOTIFY changed)

public:
    // Takes the popped page off (the page stack's pop); the screen calls it only after the
    // leave guard let it go.
    using Pop = std::function<void()>;

    // `store` and `overlays` must outlive the model. `frame` is the framing step of a picked
    // photo (the avatar editor).
    ProfileScreenModel(ProfileStore &store, Overlays &overlays, AvatarUploader::Frame frame,
                       Pop pop, QObject *parent = nullptr);
    ~ProfileScreenModel() override;

    // The screen is shown: binds to the store and fills from its profile; after the current
    // frame, starts a load when the store is idle.
    void start();
    // The screen went away: nothing still running touches the form.
    Q_INVOKABLE void dispose();
    bool isShown() const { return m_shown && !m_disposed; }

    TextEditingController *firstName() { return &m_fields[0]; }
    TextEditingController *lastName() { return &m_fields[1]; }
    TextEditingController *jobTitle() { return &m_fields[2]; }
    TextEditingController *about() { return &m_fields[3]; }
    TextEditingController &field(ProfileField which) { return m_fields[int(which)]; }

    QString counter(ProfileField which) const;
    std::optional<QString> refusal(ProfileField which) const;
    QString firstNameCounter() const { return counter(ProfileField::firstName); }
    QString lastNameCounter() const { return counter(ProfileField::lastName); }
    QString jobTitleCounter() const { return counter(ProfileField::jobTitle); }
    QString aboutCounter() const { return counter(ProfileField::about); }
    QString firstNameError() const { return refusal(ProfileField::firstName).value_or(QString()); }
    QString lastNameError() const { return refusal(ProfileField::lastName).value_or(QString()); }
    QString jobTitleError() const { return refusal(ProfileField::jobTitle).value_or(QString()); }
    QString aboutError() const { return refusal(ProfileField::about).value_or(QString()); }

    // The first message of the four fields in order; none when all pass.
    std::optional<QString> formRefusal() const;
    bool isDirty() const { return m_dirty; }
    const std::optional<WorkspaceUser> &baseline() const { return m_baseline; }
    bool isChanged() const;
    bool isSavable() const;
    bool isSaving() const { return m_store.saving(); }
    QString body() const;
    QString loadError() const;
    QString email() const;
    bool inDetailPane() const { return m_inDetailPane; }
    void setInDetailPane(bool inside);

    QString initials() const;
    QString avatarUrl() const;
    bool hasPhoto() const;
    bool isStaged() const { return m_store.stagedAvatarId().has_value(); }
    QString previewPath() const;
    QUrl previewSource() const;
    bool isUploading() const { return m_store.avatarPhase() == AvatarPhase::uploading; }
    double uploadProgress() const { return m_store.avatarProgress(); }
    QString chooseLabel() const;
    bool isRemovable() const { return hasPhoto() || isStaged(); }
    QString photoError() const { return m_store.avatarError().value_or(QString()); }
    QString pendingNote() const;

    // The save buttons; nothing unless savable.
    Q_INVOKABLE void save();
    QCoro::Task<> saveNow();
    // "Попробовать снова" of the failed load.
    Q_INVOKABLE void retryLoad();
    // "Добавить фото" / "Заменить фото" and the photo's "Попробовать снова".
    Q_INVOKABLE void choosePhoto();
    // "Удалить": the photo goes with the next save.
    Q_INVOKABLE void removePhoto();

    // The bar's back: pops at once while nothing changed, else asks first.
    Q_INVOKABLE void back();
    // The page stack's own back (Escape, the mouse's back button): true when the pop is held
    // back (the screen asks and pops itself after "Уйти"), false when the page may go now.
    Q_INVOKABLE bool holdPop();
    // The leave question; true: leave.
    QCoro::Task<bool> mayLeave();

signals:
    void changed();

private:
    void onStoreChanged();
    void onTyped();
    void fillFrom(const std::optional<WorkspaceUser> &profile);
    QCoro::Task<> askAndLeave();
    void rebuild() { emit changed(); }

    ProfileStore &m_store;
    Overlays &m_overlays;
    AvatarUploader::Frame m_frame;
    Pop m_pop;
    TextEditingController m_fields[4];
    std::optional<WorkspaceUser> m_baseline;
    bool m_dirty = false;
    bool m_filling = false;
    bool m_inDetailPane = false;
    bool m_shown = false;
    bool m_asking = false;
    bool m_disposed = false;
    QMetaObject::Connection m_storeConnection;
};

} // namespace quillora
