#pragma once
// The bottom of a conversation and what it sends: the composer block (the reply strip or the
// edit banner, the mention panel, the strip in its writing or editing form), its keys, the
// mention candidates, and the sends and message actions of the view (text, files, GIFs,
// snippets; edit, delete, reply, retry, pin, thread). The conversation view model owns one and
// hands it its inputs; it owns none of them but the editor, the link preview draft and the
// mention candidates it makes.

#include "features/conversation/presentation/composer/message_composer_model.h"
#include "features/conversation/presentation/conversation_inputs.h"
#include "features/messages/domain/mention_span.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace quillora {

class AttachmentUploadStore;
class LinkPreviewDraft;
class MentionCandidatesStore;
class MentionDraft;
class MessageComposerModel;
class MessageEditor;
struct CodeSnippet;
struct MentionCandidate;
struct PendingUpload;

class ConversationComposer : public QObject {
    Q_OBJECT
    // The strip shown: the writing one, or the editing one while an edit is open.
    Q_PROPERTY(quillora::MessageComposerModel *composer READ composer NOTIFY composerChanged)
    // "composer-draft" or "composer-edit-<message id>": each gets a fresh strip.
    Q_PROPERTY(QString composerKey READ composerKey NOTIFY composerChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY composerChanged)
    Q_PROPERTY(bool hasAttach READ hasAttach NOTIFY changed)
    Q_PROPERTY(bool hasGif READ hasGif NOTIFY changed)
    // The reply strip: shown without an editor while the timeline has a reply target.
    Q_PROPERTY(bool hasReply READ hasReply NOTIFY changed)
    Q_PROPERTY(QString replySender READ replySender NOTIFY changed)
    Q_PROPERTY(QString replyPreview READ replyPreview NOTIFY changed)
    // The edit banner.
    Q_PROPERTY(QString editPreview READ editPreview NOTIFY changed)
    Q_PROPERTY(QString editError READ editError NOTIFY changed)
    Q_PROPERTY(bool editSaving READ editSaving NOTIFY changed)
    // The mention panel: rows {id, title, initials, userId, avatarUrl, online, hasPresence}.
    Q_PROPERTY(bool mentionPanelShown READ mentionPanelShown NOTIFY mentionsChanged)
    Q_PROPERTY(QVariantList mentionRows READ mentionRows NOTIFY mentionsChanged)
    Q_PROPERTY(int mentionIndex READ mentionIndex NOTIFY mentionsChanged)

public:
    static QString conflictText();
    static QString refusedText();

    ConversationComposer(const ConversationInputs &inputs, std::function<bool()> mounted,
                         QObject *parent = nullptr);
    ~ConversationComposer() override;

    // The view's inputs moved on: a new draft text or timeline binds a new link preview draft;
    // a new mention draft is followed instead of the old one.
    void inputsChanged(const ConversationInputs &before);
    void dispose();

    MessageComposerModel *composer() const;
    MessageComposerModel *draftComposer() const { return m_draftComposer; }
    MessageComposerModel *editComposer() const { return m_editComposer; }
    QString composerKey() const;
    bool editing() const { return m_editor != nullptr; }
    std::optional<QString> editingId() const;
    MessageEditor *editor() const { return m_editor; }
    LinkPreviewDraft *linkPreview() const { return m_linkPreview; }
    MentionCandidatesStore *mentionCandidates() const { return m_candidates.get(); }
    bool hasAttach() const;
    bool hasGif() const;
    bool hasReply() const;
    QString replySender() const;
    QString replyPreview() const;
    QString editPreview() const;
    QString editError() const;
    bool editSaving() const;
    bool mentionPanelShown() const;
    QVariantList mentionRows() const;
    int mentionIndex() const { return m_mentionIndex; }

    // --- the timeline's notification (its first step) and the application's return
    void rebaseEditor();
    void recheckLinkPreview();
    void timelineChanged();

    // --- sending
    QCoro::Task<bool> send(QString text, QList<MentionSpan> spans, bool suppressed);
    QCoro::Task<> sendJustPicked();
    Q_INVOKABLE void attach(double x, double y);
    QCoro::Task<> attachNow(QPointF anchor);
    QCoro::Task<bool> pasteFiles();
    // The GIF button; `anchor` answers the strip's rectangle in the window.
    void pickGif(std::function<std::optional<QRectF>()> anchor);
    Q_INVOKABLE void pickGifAt(double x, double y, double width, double height);
    QCoro::Task<> pickGifNow(std::function<std::optional<QRectF>()> anchor);
    Q_INVOKABLE void composeSnippet();
    QCoro::Task<> composeSnippetNow();
    // Dropped files (local addresses); sent at once with the text as the caption.
    Q_INVOKABLE void dropFiles(const QList<QUrl> &urls);
    QCoro::Task<> dropFilesNow(QList<QUrl> urls);
    // The snippet dialog; the product shows SnippetComposer.qml. Tests set their own.
    void setSnippetDialog(std::function<QCoro::Task<std::optional<CodeSnippet>>()> dialog);

    // --- message actions
    Q_INVOKABLE void startEdit(const QString &messageId);
    QCoro::Task<> saveEdit();
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    QCoro::Task<> deleteNow(QString messageId);
    Q_INVOKABLE void reply(const QString &messageId);
    // The reply strip's close button.
    Q_INVOKABLE void cancelReply();
    Q_INVOKABLE void retry(const QString &messageId);
    QCoro::Task<> retryNow(QString messageId);
    Q_INVOKABLE void pin(const QString &messageId);
    QCoro::Task<> pinNow(QString messageId);
    Q_INVOKABLE void unpinById(const QString &messageId);
    QCoro::Task<> unpinByIdNow(QString messageId);
    Q_INVOKABLE void thread(const QString &messageId);
    // A message with a thread opens it; one without asks for the new thread's title ("Новая
    // ветка") and starts the thread through the home, which then shows it.
    QCoro::Task<> threadNow(QString messageId);
    // Whether the message is open in the editor or its save is running.
    bool isEditing(const QString &messageId) const;

    // --- keys and mentions
    // Keys the strip left: Escape during an edit, then the panel's arrows, Enter, Tab, Escape.
    Q_INVOKABLE bool onComposerKey(int key, int modifiers);
    bool mentionPanelClaimsEnter() const;
    Q_INVOKABLE void pickMention(int index);
    // A tap on a mention inside a message.
    QCoro::Task<> openMention(MentionSpan span);
    QCoro::Task<std::optional<ChatMember>> rosterMember(QString userId);

signals:
    void changed();
    void composerChanged();
    void mentionsChanged();
    // The strip's field takes the focus (after the frame, when an edit starts).
    void focusComposer();
    // The timeline goes to its newest message (a reply).
    void goToNewest();

private:
    void makeDraftComposer();
    void bindLinkPreview();
    void followMentions();
    void onMentionQueryChanged();
    void closeEditor();
    void refreshCanSendEmpty();
    QCoro::Task<std::optional<MentionCandidate>> directColleague();
    using SendHook = std::function<void(const QString &clientId)>;
    static QCoro::Task<bool> confirm(QString clientId, SendHook onSent, SendHook onSendFailed,
                                     QCoro::Task<bool> first,
                                     std::vector<QCoro::Task<bool>> alongside = {});
    void sendFiles(AttachmentUploadStore &uploads, const QString &caption,
                   const QList<MentionSpan> &spans, bool suppressed,
                   const std::optional<QString> &replyTo);
    QCoro::Task<> persistFileSends(QPointer<AttachmentUploadStore> uploads,
                                   QList<PendingUpload> batch, QHash<QString, QString> placeholders,
                                   QString firstClientId, QString caption, QList<MentionSpan> spans,
                                   bool suppressed, std::optional<QString> albumId);
    AttachmentUploadStore *uploads() const;
    MentionDraft *mentions() const;
    bool mounted() const { return !m_disposed && m_mounted(); }
    void toast(const QString &text);

    const ConversationInputs &m_inputs;
    std::function<bool()> m_mounted;
    MessageComposerModel *m_draftComposer = nullptr;
    MessageComposerModel *m_editComposer = nullptr;
    MessageEditor *m_editor = nullptr;
    LinkPreviewDraft *m_linkPreview = nullptr;
    std::unique_ptr<MentionCandidatesStore> m_candidates;
    QPointer<MentionDraft> m_followedMentions;
    int m_mentionIndex = 0;
    std::optional<QString> m_threadStartFor;
    std::function<QCoro::Task<std::optional<CodeSnippet>>()> m_snippetDialog;
    QMetaObject::Connection m_uploadsConnection;
    bool m_disposed = false;
};

} // namespace quillora
