/*
 * Holds the bot list of the shown workspace, runs load, create, rotate and revoke against a
 * BotsApi, and reports changes through changed(). refresh() starts it off: a new workspace key
 * clears the old state and queues a load. The operations take a new m_generation number before
 * their request and change the pane's state afterwards only if that number is still current, so a
 * newer operation, a workspace switch or dispose() outdates them. After a wait they test a
 * QPointer before touching members, since the pane may be gone. New keys pass into a dialog and
 * are not kept in members.
 */
#include "features/bots/presentation/bots_pane_view_model.h"

#include "core/async/spawn.h"
#include "core/util/ru_plural.h"
#include "core/util/trim_unicode.h"
#include "features/bots/data/bots_api.h"
#include "ui/kit/overlays.h"

#include <QPointer>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>

namespace quillora {

namespace {

const QUrl kCreateDialog(
    QStringLiteral("qrc:/Quillora/features/bots/presentation/BotCreateDialog.qml"));
const QUrl kKeyDialog(QStringLiteral("qrc:/Quillora/features/bots/presentation/BotKeyDialog.qml"));

QString randomCommandId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The dialog that shows a new key once; the key lives in the dialog only.
ModalRequest keyDialog(const QString &botName, QString key)
{
    ModalRequest request;
    request.source = kKeyDialog;
    request.properties = {{QStringLiteral("title"), QStringLiteral("Ключ для %1").arg(botName)},
                          {QStringLiteral("key"), std::move(key)}};
    return request;
}

} // namespace

QString botsSubtitle(qsizetype count)
{
    if (count <= 0)
        return QStringLiteral("Автоматизируйте работу с чатами и сообщениями");
    // Russian nouns take three forms after a number: 1 бот, 2 бота, 5 ботов.
    static const QString one = QStringLiteral("бот");
    static const QString few = QStringLiteral("бота");
    static const QString many = QStringLiteral("ботов");
    return QStringLiteral("%1 %2 в рабочем пространстве").arg(count).arg(ruPlural(count, one, few, many));
}

// Shortened for display, so "0123456789" becomes "01234567"; look bots up by their full id.
QString shortBotId(const QString &id)
{
    return id.size() > 8 ? id.left(8) : id;
}

QString botDetail(const BotRecord &bot)
{
    return QStringLiteral("%1 разрешений  •  ID %2").arg(bot.scopes.size()).arg(shortBotId(bot.id));
}

BotsPaneViewModel::BotsPaneViewModel(Services services, Overlays &overlays, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_overlays(overlays)
{
}

// Covers an owner that did not call dispose(); if it did, the second call returns at once.
BotsPaneViewModel::~BotsPaneViewModel()
{
    dispose();
}

QVariantList BotsPaneViewModel::botsList() const
{
    QVariantList list;
    if (!m_bots)
        return list;
    for (const BotRecord &bot : *m_bots) {
        list.append(QVariantMap{{QStringLiteral("id"), bot.id},
                                {QStringLiteral("name"), bot.name},
                                {QStringLiteral("detail"), botDetail(bot)}});
    }
    return list;
}

// The order of the tests matters. Work on a list already held keeps it on screen, since "loading"
// needs m_bots to be unset, and an error hides a list that is still held. No list and an empty
// list look the same once nothing is running.
QString BotsPaneViewModel::body() const
{
    if (m_busy && !m_bots)
        return QStringLiteral("loading");
    if (m_error)
        return QStringLiteral("error");
    if (!m_bots || m_bots->empty())
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

QString BotsPaneViewModel::subtitle() const
{
    return botsSubtitle(m_bots ? static_cast<qsizetype>(m_bots->size()) : 0);
}

// Made on first need and then reused. After dispose() no new client is made, so a late call can't
// open one that nobody would close.
std::shared_ptr<BotsApi> BotsPaneViewModel::client()
{
    if (!m_client && m_services.newClient && !m_disposed)
        m_client = m_services.newClient();
    return m_client;
}

QString BotsPaneViewModel::commandId() const
{
    return m_services.newCommandId ? m_services.newCommandId() : randomCommandId();
}

// Example: a load takes number 5, then a revoke takes 6. The load's reply compares 5 with 6 and is
// dropped, and clearing m_busy is left to the revoke.
bool BotsPaneViewModel::current(quint64 generation) const
{
    return !m_disposed && generation == m_generation;
}

bool BotsPaneViewModel::currentIn(quint64 generation, const std::optional<QString> &workspace) const
{
    return current(generation) && m_workspaceKey == workspace;
}

void BotsPaneViewModel::refresh()
{
    if (m_disposed)
        return;
    // create(), rotate() and revoke() read m_client without making one, so it is made here, even
    // when the key turns out unchanged.
    client();
    const std::optional<QString> key =
        m_services.workspaceKey ? m_services.workspaceKey() : std::nullopt;
    if (key == m_workspaceKey)
        return;
    m_workspaceKey = key;
    m_bots.reset();
    m_error.reset();
    // An operation still running becomes outdated by the new generation below and won't clear the
    // flag itself.
    m_busy = false;
    ++m_generation;
    notify();
    if (!key)
        return;
    // After the current turn, and only for the workspace still shown.
    QPointer self(this);
    QMetaObject::invokeMethod(
        this,
        [self, key] {
            if (self && !self->m_disposed && self->m_workspaceKey == key)
                self->requestLoad();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> BotsPaneViewModel::load()
{
    const std::optional<QString> token = m_services.token ? m_services.token() : std::nullopt;
    // The local shared pointer keeps the client alive through the wait even if the pane is
    // destroyed meanwhile.
    const std::shared_ptr<BotsApi> api = client();
    if (!token || !api)
        co_return;
    const quint64 generation = ++m_generation;
    m_busy = true;
    m_error.reset();
    notify();

    QPointer self(this);
    std::optional<std::vector<BotRecord>> loaded;
    std::optional<QString> failure;
    try {
        loaded = co_await api->list(*token);
    } catch (const BotsApiException &error) {
        failure = error.message();
    } catch (const std::exception &) {
        failure = bots_pane_texts::kLoadFailed;
    }
    if (!self || !current(generation))
        co_return;
    // A failed reload leaves the earlier list in m_bots; body() shows the error first, and the
    // next load clears it.
    if (loaded)
        m_bots = std::move(*loaded);
    else
        m_error = failure;
    m_busy = false;
    notify();
}

void BotsPaneViewModel::requestLoad()
{
    spawn(load(), "bots load");
}

// The pointer leads into m_bots and dies with the next change to the list, so revoke() and
// rotate() copy the record before they wait.
const BotRecord *BotsPaneViewModel::botById(const QString &id) const
{
    if (!m_bots)
        return nullptr;
    for (const BotRecord &bot : *m_bots) {
        if (bot.id == id)
            return &bot;
    }
    return nullptr;
}

QCoro::Task<> BotsPaneViewModel::revoke(QString botId)
{
    const BotRecord *found = botById(botId);
    if (!found || m_disposed)
        co_return;
    const BotRecord bot = *found;
    ConfirmRequest request;
    request.title = QStringLiteral("Удалить «%1»?").arg(bot.name);
    request.message = QStringLiteral("Бот потеряет доступ навсегда.");
    request.confirmLabel = QStringLiteral("Удалить");
    request.cancelLabel = QStringLiteral("Отмена");
    request.destructive = true;
    QPointer self(this);
    const bool confirmed = co_await m_overlays.confirm(request);
    // self is tested first because m_disposed is itself a member of the pane.
    if (!self || m_disposed || !confirmed)
        co_return;
    // Read after the dialog closes, as the token may have changed while the user was deciding.
    const std::optional<QString> token = m_services.token ? m_services.token() : std::nullopt;
    const std::shared_ptr<BotsApi> api = m_client;
    if (!token || !api)
        co_return;
    const std::optional<QString> workspace = m_workspaceKey;
    const quint64 generation = ++m_generation;
    m_busy = true;
    notify();

    bool revoked = false;
    try {
        co_await api->revoke(bot.id, commandId(), *token);
        revoked = true;
    } catch (const std::exception &) {
    }
    if (!self || !current(generation))
        co_return;
    // The bot is taken out of the held list by id, which saves a reload.
    if (revoked && m_workspaceKey == workspace && m_bots) {
        m_bots->erase(std::remove_if(m_bots->begin(), m_bots->end(),
                                     [&](const BotRecord &held) { return held.id == bot.id; }),
                      m_bots->end());
    }
    if (!revoked)
        m_overlays.showToast(bots_pane_texts::kRevokeFailed, AppToastTone::Failure);
    m_busy = false;
    notify();
}

void BotsPaneViewModel::requestRevoke(const QString &botId)
{
    spawn(revoke(botId), "bot revoke");
}

QCoro::Task<> BotsPaneViewModel::create()
{
    // While another operation is busy the call is dropped, not queued. That includes the time a
    // new key is on show, since m_busy is cleared after its dialog closes.
    if (m_disposed || m_busy)
        co_return;
    ModalRequest request;
    request.source = kCreateDialog;
    request.properties = {{QStringLiteral("nameLimit"), kBotNameLimit}};
    QPointer self(this);
    const std::optional<QVariant> answer = co_await m_overlays.open(std::move(request));
    if (!self || m_disposed)
        co_return;
    // A cancelled dialog gives no answer and so an empty name, which leaves by the same exit as a
    // blank one.
    const QString name = answer ? trimUnicode(answer->toString()) : QString();
    const std::optional<QString> token = m_services.token ? m_services.token() : std::nullopt;
    const std::optional<QString> workspace = m_workspaceKey;
    const std::shared_ptr<BotsApi> api = m_client;
    // The limit counts Unicode code points, not UTF-16 units: an emoji such as 😀 counts as 1,
    // where size() would say 2. Leaving here changes nothing, as m_busy and the generation are set
    // further down.
    if (name.isEmpty() || name.toUcs4().size() > kBotNameLimit || !token || !api)
        co_return;
    const quint64 generation = ++m_generation;
    m_busy = true;
    notify();

    // The overlays outlive the pane: the key is shown even when the pane is gone by then.
    Overlays *overlays = &m_overlays;
    std::optional<CreatedBot> created;
    // Raised before the request so that a dispose() during the wait leaves the client open for the
    // reply.
    ++m_keyRequests;
    try {
        created = co_await api->create(commandId(), name, *token);
    } catch (const std::exception &) {
    }
    // Runs before the outcome is examined, so that success and failure both lower the count.
    if (self)
        keyRequestEnded(api);
    // An empty key is treated as a failure, because the dialog would have nothing to show.
    if (created && created->token.isEmpty())
        created.reset();
    if (!created) {
        if (self && current(generation)) {
            overlays->showToast(bots_pane_texts::kCreateFailed, AppToastTone::Failure);
            m_busy = false;
            notify();
        }
        co_return;
    }
    // The list is touched only if the pane still shows the same workspace, but the key dialog
    // below opens regardless: the key must not be lost because the user moved on.
    if (self && currentIn(generation, workspace)) {
        if (!m_bots)
            m_bots.emplace();
        m_bots->push_back(created->bot);
        notify();
    }
    ModalRequest dialog = keyDialog(created->bot.name, created->token);
    // Drops this copy of the key, which would otherwise stay in the coroutine for as long as the
    // dialog is open. The dialog request has to be built first, as it reads from it.
    created.reset();
    co_await overlays->open(std::move(dialog));
    if (!self || !current(generation))
        co_return;
    m_busy = false;
    notify();
}

void BotsPaneViewModel::requestCreate()
{
    spawn(create(), "bot create");
}

QCoro::Task<> BotsPaneViewModel::rotate(QString botId)
{
    const BotRecord *found = botById(botId);
    if (!found || m_disposed || m_busy)
        co_return;
    // A copy, because the name is needed for the dialog after the wait, when the list may have
    // been replaced.
    const BotRecord bot = *found;
    const std::optional<QString> token = m_services.token ? m_services.token() : std::nullopt;
    const std::shared_ptr<BotsApi> api = m_client;
    if (!token || !api)
        co_return;
    const quint64 generation = ++m_generation;
    m_busy = true;
    notify();

    QPointer self(this);
    Overlays *overlays = &m_overlays;
    std::optional<QString> key;
    ++m_keyRequests;
    try {
        key = co_await api->rotate(bot.id, commandId(), *token);
    } catch (const std::exception &) {
    }
    if (self)
        keyRequestEnded(api);
    if (key && key->isEmpty())
        key.reset();
    // An outdated failure ends quietly; the toast and the reset of m_busy belong to the operation
    // that is still current.
    if (!key) {
        if (self && current(generation)) {
            overlays->showToast(bots_pane_texts::kRotateFailed, AppToastTone::Failure);
            m_busy = false;
            notify();
        }
        co_return;
    }
    ModalRequest dialog = keyDialog(bot.name, *key);
    // As in create(), the key is held by the dialog request alone while the dialog is open.
    key.reset();
    co_await overlays->open(std::move(dialog));
    if (!self || !current(generation))
        co_return;
    m_busy = false;
    notify();
}

void BotsPaneViewModel::requestRotate(const QString &botId)
{
    spawn(rotate(botId), "bot rotate");
}

void BotsPaneViewModel::dispose()
{
    if (m_disposed)
        return;
    // Set before anything else, so that notify() emits nothing from here on and client() makes no
    // new client.
    m_disposed = true;
    ++m_generation;
    // A key on its way is still shown: its request keeps the client open until it is in.
    if (m_client && m_keyRequests == 0)
        m_client->close();
}

// Does the close that dispose() put off. With one rotate in flight the count is 1, so dispose()
// leaves the client open; the reply lowers it to 0 and the client is closed here. With two in
// flight, the last to end closes it.
void BotsPaneViewModel::keyRequestEnded(const std::shared_ptr<BotsApi> &api)
{
    if (--m_keyRequests == 0 && m_disposed && api)
        api->close();
}

void BotsPaneViewModel::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_bots_pane_view_model.cpp"
