#pragma once
// Runs one `--open` target on the signed-in home: waits until a home has attached and the chat
// list is live, runs the target once, then reports `shown` as soon as the target's state holds,
// or `failed` with the reason (an unknown title, a chat list that failed, a place not shown in
// time). Reports once; then it stops listening.

#include "app/open/open_media.h"
#include "app/open/open_target.h"
#include "core/time/clock.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <optional>

namespace quillora {

class OpenTargetRunner : public QObject {
    Q_OBJECT
public:
    // The home and the chat list settle within this; a run that takes longer has gone wrong. A
    // loaded machine running several clients side by side can take half a minute to sign in.
    static constexpr Duration kLimit = std::chrono::seconds(90);
    static constexpr Duration kPoll = std::chrono::milliseconds(50);

    // `overlays`, the window's overlay layer, may be null: a target that opens something over
    // the home then fails.
    // `pages` and `root` (the window's page stack and the composition root) may be null too:
    // a target that needs them then fails.
    OpenTargetRunner(ResolvedOpenTarget target, ChatListStore &chats,
                     UserDirectoryStore &directory, Clock &clock, Overlays *overlays = nullptr,
                     PageStack *pages = nullptr, QuilloraApp *root = nullptr,
                     QObject *parent = nullptr);

    // What the media targets open pictures with; set before the target runs.
    void setMedia(OpenMedia media) { m_media = std::move(media); }

    // The home the target acts on (the page made it); a later home replaces an earlier one
    // until the target has run.
    void follow(HomeViewModel *home);
    bool hasRun() const { return m_ran; }
    bool isDone() const { return m_done; }

signals:
    void shown();
    void failed(const QString &why);

private:
    void check();
    // Runs a target outside the home once the sign-in has ended; false while it has not.
    bool runOutsideHome();
    void finish(std::optional<QString> failure);

    ResolvedOpenTarget m_target;
    ChatListStore &m_chats;
    UserDirectoryStore &m_directory;
    Clock &m_clock;
    Overlays *m_overlays;
    std::optional<OpenMedia> m_media;
    PageStack *m_pages;
    QPointer<QuilloraApp> m_root;
    QPointer<HomeViewModel> m_home;
    QMetaObject::Connection m_homeConnection;
    QMetaObject::Connection m_chatsConnection;
    Timer m_poll;
    Timer m_limit;
    std::function<bool()> m_shown;
    bool m_ran = false;
    bool m_opening = false;
    bool m_done = false;
};

} // namespace quillora
