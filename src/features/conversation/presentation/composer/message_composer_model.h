#pragma once
// The rules of the writing strip at the bottom of a conversation, without the strip: when a
// send may start, what is handed over (the trimmed text, the mention spans, whether the link
// preview was removed), clearing the field at once and putting it back when the owner refuses,
// Enter-to-send, files before text on paste, and the typing signals. It owns nothing: the text,
// the mention draft and the link preview draft belong to its owner, which also decides what a
// send means. One per mode and per edited message (the strip is keyed by it).

#include "core/util/text_editing_model.h"
#include "features/conversation/presentation/composer/link_preview_draft.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/messages/domain/mention_span.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

namespace quillora {

struct MessageComposerHooks {
    // The send itself; true = accepted.
    std::function<QCoro::Task<bool>(QString text, QList<MentionSpan> spans, bool suppressed)>
        onSend;
    std::function<void()> onTyping;
    std::function<void()> onStoppedTyping;
    // Takes files from the clipboard; true = something was taken. None: paste is text only.
    std::function<QCoro::Task<bool>()> onPasteFiles;
    // Asked before Enter sends: true = the mention panel takes the key.
    std::function<bool()> mentionPanelClaimsEnter;
};

class MessageComposerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillora::TextEditingModel *controller READ controller CONSTANT)
    Q_PROPERTY(quillora::MentionDraft *mentionDraft READ mentionDraft CONSTANT)
    Q_PROPERTY(quillora::LinkPreviewDraft *linkPreview READ linkPreview CONSTANT)
    // The trimmed text is not empty.
    Q_PROPERTY(bool hasText READ hasText NOTIFY changed)
    // The send button is lit (accent) and acts.
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool canSendEmpty READ canSendEmpty NOTIFY changed)
    Q_PROPERTY(bool clearsOnSend READ clearsOnSend CONSTANT)
    Q_PROPERTY(bool pastesFiles READ pastesFiles CONSTANT)
    // "Отправить" or "Сохранить".
    Q_PROPERTY(QString sendLabel READ sendLabel CONSTANT)
    // The send button's Lucide glyph.
    Q_PROPERTY(int sendIcon READ sendIcon CONSTANT)

public:
    struct Config {
        TextEditingModel *controller = nullptr;
        MentionDraft *mentionDraft = nullptr;
        LinkPreviewDraft *linkPreview = nullptr;
        QString sendLabel;
        int sendIcon = 0;
        bool clearsOnSend = true;
        bool canSendEmpty = false;
        bool enabled = true;
    };

    MessageComposerModel(Config config, MessageComposerHooks hooks, QObject *parent = nullptr);
    ~MessageComposerModel() override;

    TextEditingModel *controller() const { return m_controller; }
    MentionDraft *mentionDraft() const { return m_mentionDraft; }
    LinkPreviewDraft *linkPreview() const { return m_linkPreview; }
    bool hasText() const;
    bool canSend() const;
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool canSendEmpty() const { return m_canSendEmpty; }
    void setCanSendEmpty(bool can);
    bool clearsOnSend() const { return m_clearsOnSend; }
    bool pastesFiles() const { return bool(m_hooks.onPasteFiles); }
    QString sendLabel() const { return m_sendLabel; }
    int sendIcon() const { return m_sendIcon; }

    // The field's key handler: true when the key is taken. Only a key-down of Enter or numpad
    // Enter is taken, without Shift, without a key repeat, when the mention panel does not
    // claim it and no input-method composition is running; then a send starts, and the key is
    // taken whether or not anything is sent.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat);
    // Whether a key the field and the mention panel left moves the keyboard on to the next
    // control: Tab, without Ctrl, Alt or Meta, leaves the field instead of typing a tab (a
    // message is no place for one; a snippet's own editor keeps them). Shift+Tab leaves it
    // backwards as every field does.
    Q_INVOKABLE static bool leavesFieldOn(int key, int modifiers);
    // The send button.
    Q_INVOKABLE void send();
    QCoro::Task<> sendNow();
    // The paste shortcut: files first; when none were taken (or the intake failed) the text is
    // pasted at the selection as it was (`pasteText`).
    Q_INVOKABLE void paste();
    QCoro::Task<> pasteNow();

    // Stops following the text; the owner's objects stay.
    void dispose();

signals:
    void changed();
    // The field takes the focus (a press of the send button leaves the caret in it).
    void focusRequested();
    // The clipboard's text goes in place of this range.
    void pasteText(int selectionStart, int selectionEnd);

private:
    void onChanged();

    QPointer<TextEditingModel> m_controller;
    QPointer<MentionDraft> m_mentionDraft;
    QPointer<LinkPreviewDraft> m_linkPreview;
    MessageComposerHooks m_hooks;
    QString m_sendLabel;
    int m_sendIcon = 0;
    bool m_clearsOnSend = true;
    bool m_canSendEmpty = false;
    bool m_enabled = true;
    bool m_hadText = false;
    bool m_disposed = false;
};

// What a refused send puts back into the chat's text, which outlives the strip: into an empty
// field the value exactly as it was (text, caret, mentions, removed previews); when something
// was typed meanwhile, the refused text first, a line break, then what was typed, the mentions
// of both kept. Nothing when the text itself is gone.
struct ComposerSnapshot {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
    int composingStart = -1;
    int composingEnd = -1;
    QList<DraftMention> mentions;
    QSet<QString> dismissed;
};
void restoreRefusedSend(TextEditingModel *controller, MentionDraft *mentions,
                        LinkPreviewDraft *linkPreview, const ComposerSnapshot &snapshot);

} // namespace quillora
