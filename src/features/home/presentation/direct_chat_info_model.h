#pragma once
// The direct chat's information screen: the other person's header, the three action tiles
// (sound, search, more), the "Инфо" tab's notice and rows, and what happens with each action's
// result. It owns no data: the owner (the home's direct information pane) hands it the chat, the
// person, the profile state, the attachment catalogue and every action, and hands new values
// with `setInputs` whenever any of them changes. DirectChatInfoScreen.qml lays it out.
//
// The more sheet archives at once and deletes behind "Удалить чат?". While an archive or delete
// of this screen runs the more action is disabled, so a second one cannot start and contradict
// the first's outcome. When the catalogue reports the chat lost, every sheet, dialog and page
// above the screen closes and an answer still pending runs nothing.

#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/users/domain/workspace_user.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class Clock;
class Overlays;
class PageStack;

namespace direct_info_texts {
inline const QString kContact = QStringLiteral("Контакт");
inline const QString kMute = QStringLiteral("Выключить звук");
inline const QString kUnmute = QStringLiteral("Включить звук");
inline const QString kProfileLoading = QStringLiteral("Обновляем профиль…");
inline const QString kProfileGone =
    QStringLiteral("Этого человека больше нет в рабочем пространстве");
inline const QString kNothingMore = QStringLiteral("Дополнительной информации пока нет");
inline const QString kActionFailed = QStringLiteral("Не удалось выполнить действие");
inline const QString kDeleteTitle = QStringLiteral("Удалить чат?");
inline const QString kDeleteConfirm = QStringLiteral("Удалить");
inline const QString kDeleteCancel = QStringLiteral("Отмена");
} // namespace direct_info_texts

// Below this window height the header is compact.
inline constexpr double kDirectInfoCompactBelow = 520;

struct DirectChatInfoInputs {
    using Outcome = std::function<QCoro::Task<std::optional<QString>>()>;

    ChatListItem chat;
    std::optional<WorkspaceUser> user;
    QPointer<ChatAttachmentStore> attachments;
    bool muted = false;
    bool profileLoading = false;
    bool profileGone = false;
    std::optional<QString> profileError;
    std::function<void()> onRetryProfile;
    std::function<void()> onClose;
    std::function<void()> onToggleMute;
    std::function<void()> onSearch;
    std::function<void(const QString &messageId)> onOpenMessage;
    // None on success, else the text that says why it failed.
    Outcome onArchive;
    Outcome onDelete;
};

// The initials of a title: split on runs of white space, "@", ".", "_" and "-"; "?" for none.
QString directInfoInitialsOf(const QString &text);

class DirectChatInfoModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString chatId READ chatId NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString avatarPath READ avatarPathText NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
    Q_PROPERTY(QString identityKey READ identityKey NOTIFY changed)
    Q_PROPERTY(QColor avatarColor READ avatarColor NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    // The person's presence by name ("online", ...); empty without a person (no dot).
    Q_PROPERTY(QString presence READ presence NOTIFY changed)
    Q_PROPERTY(QString presenceText READ presenceText NOTIFY changed)
    Q_PROPERTY(QString jobTitle READ jobTitle NOTIFY changed)
    // The window's height, set by the view; below 520 the header is compact.
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(double heroHeight READ heroHeight NOTIFY changed)
    Q_PROPERTY(double avatarSize READ avatarSize NOTIFY changed)
    Q_PROPERTY(double dotSize READ dotSize NOTIFY changed)
    Q_PROPERTY(double heroTopGap READ heroTopGap NOTIFY changed)
    Q_PROPERTY(double nameGap READ nameGap NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(QString soundLabel READ soundLabel NOTIFY changed)
    Q_PROPERTY(bool moreEnabled READ moreEnabled NOTIFY changed)
    // The "Инфо" tab: the notice ("loading", "gone", "error" or empty), its text and whether it
    // has "Повторить"; the about and e-mail rows; the empty text.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
    Q_PROPERTY(bool noticeRetry READ noticeRetry NOTIFY changed)
    Q_PROPERTY(bool showPanel READ showPanel NOTIFY changed)
    Q_PROPERTY(QString about READ aboutText NOTIFY changed)
    Q_PROPERTY(QString email READ emailText NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(quillora::ChatAttachmentStore *attachments READ attachments NOTIFY changed)

public:
    // Opens the picture at `path` full-window with `title`; completes when it closes.
    using OpenPhoto = std::function<QCoro::Task<>(QString path, QString title)>;

    // `overlays`, `clock` and `pages` (may be null) must outlive the model.
    DirectChatInfoModel(Overlays &overlays, PageStack *pages, Clock &clock, OpenPhoto openPhoto,
                        QObject *parent = nullptr);
    ~DirectChatInfoModel() override;

    // The owner's new values (a rebuild).
    void setInputs(DirectChatInfoInputs inputs);
    const DirectChatInfoInputs &inputs() const { return m_inputs; }
    // The screen went away: results still pending show nothing, the catalogue is let go.
    Q_INVOKABLE void dispose();
    bool isShown() const { return !m_disposed; }

    QString chatId() const { return m_inputs.chat.id; }
    QString name() const;
    std::optional<QString> avatarPath() const;
    QString avatarPathText() const { return avatarPath().value_or(QString()); }
    bool hasPicture() const { return avatarPath().has_value(); }
    QString identityKey() const;
    QColor avatarColor() const;
    QString initials() const;
    bool hasUser() const { return m_inputs.user.has_value(); }
    QString presence() const;
    QString presenceText() const;
    QString jobTitle() const;

    double windowHeight() const { return m_windowHeight; }
    void setWindowHeight(double height);
    bool compact() const { return m_windowHeight < kDirectInfoCompactBelow; }
    double heroHeight() const { return compact() ? 176 : 250; }
    double avatarSize() const { return compact() ? 64 : 88; }
    double dotSize() const { return compact() ? 12 : 16; }
    double heroTopGap() const { return compact() ? 12 : 20; }
    double nameGap() const { return compact() ? 8 : 12; }

    bool muted() const { return m_inputs.muted; }
    QString soundLabel() const;
    bool moreEnabled() const { return !m_running && isShown(); }
    bool running() const { return m_running; }

    QString notice() const;
    QString noticeText() const;
    bool noticeRetry() const { return notice() == QStringLiteral("error"); }
    bool showPanel() const;
    QString aboutText() const;
    QString emailText() const;
    bool showEmpty() const;
    ChatAttachmentStore *attachments() const { return m_inputs.attachments; }

    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void search();
    Q_INVOKABLE void close();
    Q_INVOKABLE void retryProfile();
    Q_INVOKABLE void openMessage(const QString &messageId);
    Q_INVOKABLE void openPhoto();
    // "ещё": the sheet with archive and delete.
    Q_INVOKABLE void showMore();
    QCoro::Task<> more();
    // Awaits `action`: a text is a failure toast, a throw "Не удалось выполнить действие".
    QCoro::Task<> run(DirectChatInfoInputs::Outcome action);
    // The delete confirmation, then the delete only after "Удалить".
    QCoro::Task<> confirmDelete();

    // The sheet's content and its answers.
    static QUrl moreSheetSource();
    static QString archiveChoice() { return QStringLiteral("archive"); }
    static QString deleteChoice() { return QStringLiteral("delete"); }

signals:
    void changed();

private:
    void follow(ChatAttachmentStore *store);
    void onAttachmentsChanged();
    // The answer of a sheet or dialog opened at `generation` may still act.
    bool answerMayRun(quint64 generation) const { return isShown() && generation == m_generation; }

    Overlays &m_overlays;
    PageStack *m_pages;
    Clock &m_clock;
    OpenPhoto m_openPhoto;
    DirectChatInfoInputs m_inputs;
    QPointer<ChatAttachmentStore> m_followed;
    QMetaObject::Connection m_attachmentsConnection;
    double m_windowHeight = 720;
    bool m_running = false;
    quint64 m_generation = 0; // moves when the chat is lost: pending answers run nothing
    bool m_disposed = false;
};

} // namespace quillora
