/*
 * Joins the gazebo store to the QML list: the store feeds a list model, a filtering proxy keeps
 * the listed rows, and `changed` tells QML to read the derived values again. A tap goes through
 * `activate` to the home shell's callback. A menu choice runs through the `showMenu` coroutine,
 * which reads the row again after the wait and passes it to the editor or to that row's command
 * object. Command objects are made on demand and dropped in `onStoreChanged` once their gazebo is
 * no longer listed. The store is held weakly, so methods that use it check it first.
 */
#include "features/gazebos/screens/gazebos_screen_model.h"

#include "core/async/spawn.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/presentation/gazebo_list_model.h"
#include "features/gazebos/screens/gazebo_editor_opener.h"
#include "features/gazebos/screens/gazebo_row_commands.h"
#include "features/gazebos/screens/gazebo_screen_rows.h"
#include "ui/kit/lucide_glyphs.h"
#include "ui/kit/overlays.h"

namespace quillora {

namespace {

// The ids of the menu entries; `showMenu` compares the menu's answer with these same strings.
const QString kEdit = QStringLiteral("edit");
const QString kStatus = QStringLiteral("status");
const QString kDelete = QStringLiteral("delete");
constexpr int kPowerIcon = 0xE140; // power

} // namespace

GazebosScreenModel::GazebosScreenModel(GazeboStore &store, Overlays &overlays, PageStack &pages,
                                       GazebosScreenInputs inputs, CommandIds::Generator ids,
                                       QObject *parent)
    : QObject(parent), m_store(&store), m_overlays(overlays), m_pages(pages),
      m_inputs(std::move(inputs)), m_ids(std::move(ids)),
      m_list(new GazeboListModel(store, this)), m_rows(new GazeboScreenRows(*m_list, this))
{
    m_rows->setSelectedGazeboId(m_inputs.selectedGazeboId);
    // Slots run in connection order, so a connection that the list model's constructor makes to
    // this signal runs before `onStoreChanged`, which reads the rows.
    connect(&store, &GazeboStore::changed, this, &GazebosScreenModel::onStoreChanged);
    connect(m_rows, &GazeboScreenRows::countChanged, this, &GazebosScreenModel::changed);
}

GazebosScreenModel::~GazebosScreenModel() = default;

GazebosScreenModel::Body GazebosScreenModel::bodyKind() const
{
    // Rows win over the store's state: 3 rows during a reload still give `list`. Without rows, a
    // store that is gone gives `empty`.
    if (m_rows->rowCount() > 0 || !m_store)
        return m_rows->rowCount() > 0 ? Body::list : Body::empty;
    // Loading is asked before the error, so a retry shows progress even while the old error is
    // still set.
    if (m_store->isLoading())
        return Body::loading;
    if (m_store->error())
        return Body::failed;
    return Body::empty;
}

QString GazebosScreenModel::body() const
{
    switch (bodyKind()) {
    case Body::loading:
        return QStringLiteral("loading");
    case Body::failed:
        return QStringLiteral("failed");
    case Body::empty:
        return QStringLiteral("empty");
    case Body::list:
        return QStringLiteral("list");
    }
    return {};
}

QString GazebosScreenModel::errorText() const
{
    return m_store ? m_store->errorText() : QString();
}

void GazebosScreenModel::setSelectedGazeboIdText(const QString &id)
{
    // The QML property is a plain string, so empty text stands for no selection, as in the getter.
    std::optional<QString> selected = id.isEmpty() ? std::nullopt : std::optional(id);
    if (selected == m_inputs.selectedGazeboId)
        return;
    // The copy is stored first because the next line moves `selected` away.
    m_inputs.selectedGazeboId = selected;
    m_rows->setSelectedGazeboId(std::move(selected));
    emit changed();
}

void GazebosScreenModel::setWindowWidth(double width)
{
    if (width == m_windowWidth)
        return;
    m_windowWidth = width;
    emit changed();
}

void GazebosScreenModel::onStoreChanged()
{
    // Rows that left the list take their commands with them.
    const QStringList listed = m_rows->listedIds();
    // Erasing moves the iterator on by itself: with commands for a, b and c and only a and c
    // listed, b goes and the loop continues at its successor.
    for (auto it = m_commands.begin(); it != m_commands.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // Deletion waits for the event loop, since the store may change while a command of this
        // row is still on the call stack.
        it.value()->deleteLater();
        it = m_commands.erase(it);
    }
    emit changed();
}

void GazebosScreenModel::activate(const QString &gazeboId)
{
    const std::optional<Gazebo> gazebo = m_rows->listed(gazeboId);
    // A gazebo that is switched off or no longer listed is ignored, even if QML still shows its
    // row for a moment.
    if (!gazebo || gazebo->status != GazeboStatus::active || !m_inputs.onSelect)
        return;
    m_inputs.onSelect(*gazebo);
}

GazeboRowCommands *GazebosScreenModel::commandsFor(const QString &gazeboId)
{
    // Checked before the lookup below, which inserts a null entry for a new id; `onStoreChanged`
    // dereferences the stored values.
    if (!m_store || !m_rows->listed(gazeboId))
        return nullptr;
    // A reference into the hash, so the new object lands in the map directly. It must not be kept
    // past another insertion.
    GazeboRowCommands *&commands = m_commands[gazeboId];
    if (!commands)
        commands = new GazeboRowCommands(*m_store, m_overlays, m_ids, this);
    return commands;
}

void GazebosScreenModel::openMenu(const QString &gazeboId, double x, double y)
{
    spawn(showMenu(gazeboId, QPointF(x, y)), "gazebo row menu");
}

// The parameters are taken by value because the coroutine uses them after it suspends, when the
// caller's strings may be gone.
QCoro::Task<> GazebosScreenModel::showMenu(QString gazeboId, QPointF at)
{
    if (!m_inputs.canManage)
        co_return;
    const std::optional<Gazebo> gazebo = m_rows->listed(gazeboId);
    if (!gazebo)
        co_return;
    const bool active = gazebo->status == GazeboStatus::active;
    const QList<MenuEntry> entries{
        MenuEntry::item(kEdit, QStringLiteral("Редактировать"), glyph::kPencil),
        MenuEntry::item(kStatus, active ? QStringLiteral("Отключить") : QStringLiteral("Включить"),
                        kPowerIcon),
        MenuEntry::item(kDelete, QStringLiteral("Удалить"), glyph::kTrash, true),
    };
    // The model can be destroyed while the menu is open, so no member is touched after the wait
    // until `self` is checked. A menu closed without a choice gives no value.
    QPointer self(this);
    const std::optional<QVariant> chosen = co_await m_overlays.showContextMenu(at, entries);
    if (!self || !chosen)
        co_return;
    // The row as it stands now: the menu may have been open while the gazebo changed.
    const std::optional<Gazebo> now = m_rows->listed(gazeboId);
    if (!now)
        co_return;
    const QString choice = chosen->toString();
    if (choice == kEdit) {
        co_await openEditor(*now);
        co_return;
    }
    // Null when the store has gone while the menu was open.
    QPointer<GazeboRowCommands> commands = commandsFor(gazeboId);
    if (!commands)
        co_return;
    if (choice == kStatus)
        co_await commands->changeStatus(*now);
    else if (choice == kDelete)
        co_await commands->confirmDelete(*now);
}

void GazebosScreenModel::createGazebo()
{
    if (!m_inputs.canManage)
        return;
    spawn(openEditor(std::nullopt), "new gazebo");
}

QCoro::Task<> GazebosScreenModel::openEditor(std::optional<Gazebo> gazebo)
{
    // An opener that was set replaces the default one entirely and is used even without a store.
    if (m_openEditor) {
        co_await m_openEditor(std::move(gazebo));
        co_return;
    }
    if (!m_store)
        co_return;
    // The width is the one at the moment of opening; no gazebo means a new one.
    co_await openGazeboEditor(m_overlays, m_pages, *m_store, m_windowWidth, std::move(gazebo));
}

void GazebosScreenModel::retry()
{
    if (m_store)
        spawn(m_store->load(), "reload the gazebos");
}

} // namespace quillora

#include "moc_gazebos_screen_model.cpp"
