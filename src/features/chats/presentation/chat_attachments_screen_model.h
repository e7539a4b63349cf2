#pragma once
// The full attachments page of a chat ("Вложения"): the tab it shows, its back, the jump to a
// message, and closing itself (with any viewer opened over it) once the store reports that the
// chat can no longer be reached. The page's QML owns it; the store belongs to whoever pushed
// the page.

#include <QObject>
#include <QPointer>

#include <functional>

namespace quillora {

class ChatAttachmentStore;
class Overlays;
class PageStack;

class ChatAttachmentsScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY changed)
    Q_PROPERTY(QObject *store READ storeObject CONSTANT)

public:
    using ShowInChat = std::function<void(const QString &messageId)>;

    ChatAttachmentsScreenModel(ChatAttachmentStore &store, PageStack *pages, Overlays *overlays,
                               ShowInChat showInChat, QObject *parent = nullptr);
    ~ChatAttachmentsScreenModel() override;

    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    QObject *storeObject() const;
    bool closedItself() const { return m_closed; }

    // Left and Right switch the tabs.
    Q_INVOKABLE void previousTab() { setCurrentTab(0); }
    Q_INVOKABLE void nextTab() { setCurrentTab(1); }
    Q_INVOKABLE void back();
    Q_INVOKABLE void showInChat(const QString &messageId);
    // On every change of the store while shown: a lost chat closes every layer above the page
    // and then the page (once, and only when the page can be closed).
    void closeIfGone();
    Q_INVOKABLE void dispose();

signals:
    void changed();

private:
    QPointer<ChatAttachmentStore> m_store;
    PageStack *m_pages;
    Overlays *m_overlays;
    ShowInChat m_showInChat;
    int m_currentTab = 0;
    bool m_closed = false;
    bool m_disposed = false;
};

} // namespace quillora
