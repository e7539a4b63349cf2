#pragma once
// The bots pane of owners and administrators: the active workspace's bots, their creation,
// a new key for one (rotation) and their deletion behind a confirmation. A key the server
// issued is shown once in its dialog and kept nowhere else.
//
// One generation guards every result: each load, command and change of workspace raises it,
// and a result is applied to the list (and clears `busy`) only while the pane is shown, the
// workspace is the one it started in and the generation is still its own. A key the server
// issued is always shown, even when the list no longer takes the result: it is the only copy,
// and after a rotation the old key is already revoked.

#include "features/bots/domain/bot_record.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class BotsApi;
class Overlays;

namespace bots_pane_texts {
inline const QString kLoadFailed = QStringLiteral("Не удалось загрузить ботов");
inline const QString kRevokeFailed = QStringLiteral("Не удалось удалить бота");
inline const QString kCreateFailed = QStringLiteral("Не удалось создать бота");
inline const QString kRotateFailed = QStringLiteral("Не удалось обновить ключ");
} // namespace bots_pane_texts

// The longest bot name the creation dialog takes, in code points.
inline constexpr int kBotNameLimit = 100;

// "<n> бот|бота|ботов в рабочем пространстве", or the invitation for none.
QString botsSubtitle(qsizetype count);
// The id's first 8 characters when it is longer, else the whole id.
QString shortBotId(const QString &id);
// "<n> разрешений  •  ID <short id>".
QString botDetail(const BotRecord &bot);

class BotsPaneViewModel : public QObject {
    Q_OBJECT
    // Each bot: {"id", "name", "detail"}.
    Q_PROPERTY(QVariantList bots READ botsList NOTIFY changed)
    // "loading" (the first load), "empty", "list" or "error".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // A list or a failure came in for the workspace shown.
    Q_PROPERTY(bool settled READ settled NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(int nameLimit READ nameLimit CONSTANT)

public:
    struct Services {
        // Makes the pane's own bots client, once, on the configured server.
        std::function<std::shared_ptr<BotsApi>()> newClient;
        // The session's access token; none when signed out.
        std::function<std::optional<QString>()> token;
        // The signed-in session's workspace, else the stored account's; none when signed out.
        std::function<std::optional<QString>()> workspaceKey;
        // A fresh command identifier (a random version-4 UUID unless told otherwise).
        std::function<QString()> newCommandId;
    };

    BotsPaneViewModel(Services services, Overlays &overlays, QObject *parent = nullptr);
    ~BotsPaneViewModel() override;

    const std::optional<std::vector<BotRecord>> &bots() const { return m_bots; }
    const std::optional<QString> &error() const { return m_error; }
    bool busy() const { return m_busy; }
    bool settled() const { return m_bots.has_value() || m_error.has_value(); }
    const std::optional<QString> &workspaceKey() const { return m_workspaceKey; }
    QVariantList botsList() const;
    QString body() const;
    QString errorText() const { return m_error.value_or(QString()); }
    QString subtitle() const;
    int nameLimit() const { return kBotNameLimit; }

    // Reads the workspace key again (the pane is shown, or the sign-in changed): a new key
    // empties the list and loads the new workspace's bots after the current turn of the loop.
    Q_INVOKABLE void refresh();
    // The list, again (the error state's retry).
    QCoro::Task<> load();
    Q_INVOKABLE void requestLoad();
    // The card's "Удалить": asks first, sends nothing unless confirmed.
    QCoro::Task<> revoke(QString botId);
    Q_INVOKABLE void requestRevoke(const QString &botId);
    // "Добавить" and "Создать бота": the name dialog, then the creation and its key.
    QCoro::Task<> create();
    Q_INVOKABLE void requestCreate();
    // The card's "Обновить ключ": a new key at once, shown in its dialog.
    QCoro::Task<> rotate(QString botId);
    Q_INVOKABLE void requestRotate(const QString &botId);

    // The pane went: nothing still running touches the list, and the client is closed.
    void dispose();

signals:
    void changed();

private:
    std::shared_ptr<BotsApi> client();
    // Whether a result of `generation` (started in `workspace`) may still change the pane.
    bool current(quint64 generation) const;
    bool currentIn(quint64 generation, const std::optional<QString> &workspace) const;
    const BotRecord *botById(const QString &id) const;
    QString commandId() const;
    // A create or rotate request has its answer; the last one closes a dispose()d pane's client.
    void keyRequestEnded(const std::shared_ptr<BotsApi> &api);
    void notify();

    Services m_services;
    Overlays &m_overlays;
    std::shared_ptr<BotsApi> m_client;
    std::optional<QString> m_workspaceKey;
    quint64 m_generation = 0;
    std::optional<std::vector<BotRecord>> m_bots;
    std::optional<QString> m_error;
    bool m_busy = false;
    int m_keyRequests = 0;
    bool m_disposed = false;
};

} // namespace quillora
