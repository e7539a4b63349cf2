// The gazebos screen, its row commands, the editor and the invite sheet against the real
// gazebo store and user directory over the fake workspace server, the fake clock, a real cache
// file and the scripted overlays.

#include "core/net/qt_http_client.h"
#include "fake_overlays.h"
#include "fake_page_stack.h"
#include "fake_server_caller.h"
#include "fake_server_users.h"
#include "features/gazebos/presentation/gazebo_list_model.h"
#include "features/gazebos/screens/gazebo_editor_model.h"
#include "features/gazebos/screens/gazebo_invite_sheet_model.h"
#include "features/gazebos/screens/gazebo_row_commands.h"
#include "features/gazebos/screens/gazebo_screen_rows.h"
#include "features/gazebos/screens/gazebos_screen_model.h"
#include "features/users/data/http_users_api.h"
#include "features/users/data/user_directory_store.h"
#include "gazebos/data/gazebo_store_fixture.h"

#include <QAbstractItemModelTester>

#include <cmath>

using namespace quillora;
using namespace quillora::test;

namespace {

// Builds a gazebo from just the properties that the listing rule might look at. "No chat" is
// expressed by leaving chatId unset, not by an empty id.
Gazebo gazeboOf(GazeboKind kind, bool chat, GazeboAccessType access, bool video,
                GazeboStatus status)
{
    Gazebo gazebo;
    gazebo.id = QStringLiteral("g");
    gazebo.kind = kind;
    if (chat)
        gazebo.chatId = QStringLiteral("c1");
    gazebo.accessType = access;
    gazebo.videoEnabled = video;
    gazebo.status = status;
    return gazebo;
}

TEST(GazeboScreenRows, ListsOnlyPersistentPublicVoiceGazebosWithoutAChat)
{
    // Runs through all 3 * 2 * 4 * 2 * 3 = 144 combinations, so a rule that forgets one property
    // fails on at least one of them.
    for (GazeboKind kind : {GazeboKind::persistent, GazeboKind::instant, GazeboKind::unknown})
        for (bool chat : {false, true})
            for (GazeboAccessType access :
                 {GazeboAccessType::publicAccess, GazeboAccessType::privateAccess,
                  GazeboAccessType::link, GazeboAccessType::unknown})
                for (bool video : {false, true})
                    for (GazeboStatus status :
                         {GazeboStatus::active, GazeboStatus::disabled, GazeboStatus::unknown}) {
                        // The status is left out of the expectation on purpose: a switched-off
                        // gazebo stays in the list, so three combinations are listed, one for each
                        // status.
                        const bool expected = kind == GazeboKind::persistent && !chat &&
                                              access == GazeboAccessType::publicAccess && !video;
                        EXPECT_EQ(GazeboScreenRows::isListed(
                                      gazeboOf(kind, chat, access, video, status)),
                                  expected)
                            << toStd(toName(kind)) << chat << toStd(toName(access)) << video
                            << toStd(toName(status));
                    }
}

class GazebosScreenTest : public GazeboStoreFixture {
protected:
    // Puts a gazebo on the fake server and returns its id. The store does not learn of it here; a
    // test calls load() afterwards.
    QString add(const QString &title, qint64 position, Json extra = Json::object())
    {
        const QString id = state.newId();
        Json gazebo = FakeGazebosState::gazebo(id, title, position);
        // Video would keep the gazebo off the screen, so it is off by default. The extra fields
        // are applied after this and can switch it on again.
        gazebo["videoEnabled"] = false;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            gazebo[it.key()] = it.value();
        state.seed(gazebo);
        return id;
    }
    // Builds the screen over the fixture's store and records what it asks for: selected ids,
    // opened editors and issued command ids. The callbacks capture the fixture, so the model must
    // not outlive it.
    std::unique_ptr<GazebosScreenModel> screen(bool canManage = true)
    {
        GazebosScreenInputs inputs;
        inputs.canManage = canManage;
        inputs.onSelect = [this](const Gazebo &gazebo) { selected << gazebo.id; };
        auto model = std::make_unique<GazebosScreenModel>(
            *store, overlays, pages, inputs, [this] { return QStringLiteral("cmd-%1").arg(++issued); });
        // The opener finishes at once and only notes what it was asked to open: the id of an
        // existing gazebo, or "new" when there is none.
        model->setEditorOpener([this](std::optional<Gazebo> gazebo) -> QCoro::Task<> {
            editors << (gazebo ? gazebo->id : QStringLiteral("new"));
            co_return;
        });
        return model;
    }
    // Reads a row by role name, as QML does, and as text, so booleans come back as "true" or
    // "false". A misspelt role name is not reported: QHash::key then gives 0, which is
    // Qt::DisplayRole.
    QString rowValue(GazebosScreenModel &model, int row, const char *role)
    {
        const QHash<int, QByteArray> names = model.rows()->roleNames();
        return model.rows()->data(model.rows()->index(row, 0), names.key(role)).toString();
    }
    // Collects the command ids in the order the requests arrived, refused ones included. A request
    // without an id adds an empty string, so it still shows up in a comparison.
    QStringList commandIds(const QString &pattern, const QByteArray &method)
    {
        QStringList out;
        for (const FakeRequest &request : server.requestsTo(pattern, method))
            out << toQString(request.jsonBody().value("commandId", std::string()));
        return out;
    }

    FakeOverlays overlays;
    FakePageStack pages;
    // Increased before use, so the first id is cmd-1. The models of one test share the counter,
    // which lets a test see whether a step took a new id.
    int issued = 0;
    QStringList selected;
    QStringList editors;
};

TEST_F(GazebosScreenTest, ListsTheStoreOrderAndLeavesOutTheOthers)
{
    // Both have position 1 and the later title is added first, so the expected order has to come
    // from the titles and not from the order of insertion.
    const QString b = add(QStringLiteral("бета"), 1);
    const QString a = add(QStringLiteral("Альфа"), 1);
    // The three gazebos that must stay out get position 0, so one that slipped through would
    // appear ahead of the others.
    add(QStringLiteral("Группа"), 0, Json{{"chatId", toStd(state.newId())}});
    add(QStringLiteral("Закрытая"), 0, Json{{"accessType", "private"}});
    add(QStringLiteral("Видео"), 0, Json{{"videoEnabled", true}});
    const QString last = add(QStringLiteral("Вечер"), 5);
    load();
    auto model = screen();
    // Checks the rows against the rules of Qt item models and aborts on a breach, which plain
    // value comparisons would miss.
    QAbstractItemModelTester tester(model->rows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->rows()->listedIds(), (QStringList{a, b, last}));
    EXPECT_EQ(model->body(), "list");
    EXPECT_EQ(model->title(), "Беседки");
}

TEST_F(GazebosScreenTest, BodyChoice)
{
    struct Case {
        const char *name;
        bool listed;       // gazebos already listed before the load below
        const char *fault; // "hold", "fail" or ""
        const char *body;
    };
    const Case cases[] = {
        {"loading, nothing listed", false, "hold", "loading"},
        {"loading, gazebos listed", true, "hold", "list"},
        {"failed, nothing listed", false, "fail", "failed"},
        {"failed, gazebos listed", true, "fail", "list"},
        {"loaded, nothing", false, "", "empty"},
        {"loaded, gazebos", true, "", "list"},
    };
    // The rule behind the table: gazebos already listed win over both loading and failure, so a
    // refresh in trouble does not take the list away.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server and one store, so both are emptied first; otherwise the
        // gazebos of an earlier case would count as listed.
        state.gazebos.clear();
        store->clear();
        if (c.listed) {
            add(QStringLiteral("Планёрка"), 1);
            load();
        }
        auto model = screen();
        const QString fault = QString::fromLatin1(c.fault);
        if (fault == "hold")
            server.hold(QStringLiteral("/v1/gazebos"));
        else if (fault == "fail")
            server.failNext(QStringLiteral("/v1/gazebos"), 500);
        // Started without waiting, so the held case can look at the screen while the request is
        // still open. The fault was set after the preparing load and therefore hits this one.
        Pending<> loading(store->load());
        // The body is checked before the release. The load is then finished inside the case, so
        // neither the held route nor the open request carries over into the next one.
        if (fault == "hold") {
            ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/gazebos")));
            EXPECT_EQ(model->body(), QString::fromLatin1(c.body));
            server.release(QStringLiteral("/v1/gazebos"));
            ASSERT_TRUE(loading.waitDone());
            settle();
            continue;
        }
        ASSERT_TRUE(loading.waitDone());
        settle();
        EXPECT_EQ(model->body(), QString::fromLatin1(c.body));
        if (QString::fromLatin1(c.body) == "failed") {
            EXPECT_EQ(model->errorText(), "Сервер вернул неполный ответ");
            // The fault applied to one request, so the retry succeeds. The body must change to
            // "loading" at once, before any event runs, and then to "empty", as the server holds
            // no gazebos in this case.
            model->retry();
            EXPECT_EQ(model->body(), "loading");
            settle();
            EXPECT_EQ(model->body(), "empty");
        }
    }
}

TEST_F(GazebosScreenTest, ASwitchedOffRowIgnoresTapsAndOffersToSwitchOn)
{
    const QString off = add(QStringLiteral("Архив"), 1, Json{{"status", "disabled"}});
    const QString empty = add(QStringLiteral("Пусто"), 2);
    const QString busy = add(QStringLiteral("Шумно"), 3);
    // Somebody is inside the switched-off gazebo, so its "off" marker and hidden people must come
    // from the status and not from an empty room.
    state.join(off, FakeGazebosState::participant("u7", "Вера", h.clock.now()));
    state.join(busy, FakeGazebosState::participant("u8", "Глеб", h.clock.now()));
    load();
    auto model = screen();
    ASSERT_EQ(model->rows()->listedIds(), (QStringList{off, empty, busy}));
    EXPECT_EQ(rowValue(*model, 0, "marker"), "off");
    EXPECT_EQ(rowValue(*model, 0, "showsPeople"), "false");
    EXPECT_EQ(rowValue(*model, 0, "switchedOff"), "true");
    EXPECT_EQ(rowValue(*model, 1, "marker"), "sleeping");
    EXPECT_EQ(rowValue(*model, 2, "marker"), "active");
    EXPECT_EQ(rowValue(*model, 2, "showsPeople"), "true");

    // Both rows are tapped, and the selection must hold the second id alone: the tap on the
    // switched-off one is dropped.
    model->activate(off);
    model->activate(empty);
    EXPECT_EQ(selected, QStringList{empty});

    // No value means that the menu is closed without a choice, so the test can look at its entries
    // without starting a command.
    overlays.scriptContextMenu(std::nullopt);
    test::waitFor(model->showMenu(off, QPointF(10, 20)));
    ASSERT_EQ(overlays.contextMenus().size(), 1);
    const auto &menu = overlays.contextMenus().first();
    EXPECT_EQ(menu.position, QPointF(10, 20));
    ASSERT_EQ(menu.entries.size(), 3);
    EXPECT_EQ(menu.entries[0].label, "Редактировать");
    EXPECT_EQ(menu.entries[1].label, "Включить");
    EXPECT_EQ(menu.entries[2].label, "Удалить");
    EXPECT_TRUE(menu.entries[2].destructive);
    // The middle entry follows the status: "Включить" for the switched-off gazebo above,
    // "Отключить" for this active one.
    test::waitFor(model->showMenu(empty, QPointF()));
    EXPECT_EQ(overlays.contextMenus().last().entries[1].label, "Отключить");
}

TEST_F(GazebosScreenTest, WithoutManagementThereIsNoMenuAndNoCreate)
{
    const QString id = add(QStringLiteral("Планёрка"), 1);
    load();
    auto model = screen(false);
    EXPECT_FALSE(model->canManage());
    // The call must still complete, with no menu opened, since a caller may be waiting for it.
    test::waitFor(model->showMenu(id, QPointF(1, 1)));
    model->createGazebo();
    // Lets anything started by mistake run, so the two empty lists below mean that nothing was
    // asked for.
    drain();
    EXPECT_TRUE(overlays.contextMenus().isEmpty());
    EXPECT_TRUE(editors.isEmpty());

    // The counterpart with management allowed: the same two calls do reach the recorders, which
    // shows that the empty lists above were no accident of the setup.
    auto manager = screen(true);
    manager->createGazebo();
    overlays.scriptContextMenu(QVariant(QStringLiteral("edit")));
    test::waitFor(manager->showMenu(id, QPointF()));
    drain();
    EXPECT_EQ(editors, (QStringList{"new", id}));
}

// A failed switch keeps its command id for the next try, and a completed one gives it up. The four
// toggles therefore send cmd-1 (off), cmd-2 (on, refused), cmd-2 again (on) and cmd-3 (off).
TEST_F(GazebosScreenTest, StatusSwitchesKeepTheirIdOnlyForARetry)
{
    const QString id = add(QStringLiteral("Планёрка"), 1);
    load();
    auto model = screen();
    // One full round through the menu. The target status is not passed in: the model takes it from
    // the gazebo's present status, so a refused switch is followed by the same one.
    const auto toggle = [&] {
        overlays.scriptContextMenu(QVariant(QStringLiteral("status")));
        test::waitFor(model->showMenu(id, QPointF()));
        settle();
    };
    toggle(); // off
    server.failNext(QStringLiteral("/v1/gazebos/*"), 500);
    toggle(); // on, refused
    ASSERT_TRUE(overlays.lastToast());
    EXPECT_EQ(overlays.lastToast()->message, "Сервер вернул неполный ответ");
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    // The store must wait for the server. Had it changed at once, the next toggle would ask for
    // "off" instead of repeating "on".
    EXPECT_EQ(store->gazebo(id)->status, GazeboStatus::disabled); // nothing changed locally
    toggle(); // on, the retry
    toggle(); // off again
    EXPECT_EQ(commandIds(QStringLiteral("/v1/gazebos/*"), "PATCH"),
              (QStringList{"cmd-1", "cmd-2", "cmd-2", "cmd-3"}));
    const QList<FakeRequest> sent = server.requestsTo(QStringLiteral("/v1/gazebos/*"), "PATCH");
    EXPECT_EQ(sent[0].jsonBody()["status"], "disabled");
    EXPECT_EQ(sent[1].jsonBody()["status"], "active");
    EXPECT_EQ(sent[3].jsonBody()["status"], "disabled");
    EXPECT_EQ(store->gazebo(id)->status, GazeboStatus::disabled);
}

TEST_F(GazebosScreenTest, DeletionAsksFirstAndRetriesWithTheSameId)
{
    const QString id = add(QStringLiteral("Планёрка"), 1);
    load();
    auto model = screen();
    // Chooses "delete" in the menu and then answers the question. Without an answer no
    // confirmation is scripted, which stands for closing the dialog.
    const auto remove = [&](std::optional<bool> answer) {
        overlays.scriptContextMenu(QVariant(QStringLiteral("delete")));
        if (answer)
            overlays.scriptConfirm(*answer);
        test::waitFor(model->showMenu(id, QPointF()));
        settle();
    };
    remove(false);
    remove(std::nullopt); // dismissed
    // Neither a refusal nor a dismissal may send anything. Both did open the question, as the
    // count of two confirmations shows.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/gazebos/*"), "DELETE"), 0);
    ASSERT_EQ(overlays.confirms().size(), 2);
    EXPECT_EQ(overlays.confirms()[0].title, "Удалить беседку?");
    EXPECT_EQ(overlays.confirms()[0].message,
              "«Планёрка» будет удалена без возможности восстановления.");
    EXPECT_EQ(overlays.confirms()[0].confirmLabel, "Удалить");
    EXPECT_EQ(overlays.confirms()[0].cancelLabel, "Отмена");

    server.failNext(QStringLiteral("/v1/gazebos/*"), 503);
    remove(true);
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    // A refused deletion leaves the gazebo in the store, so its row stays there for the retry.
    EXPECT_TRUE(store->gazebo(id));
    remove(true);
    // Both requests carry cmd-1: the retry repeats the id, and the two attempts that were called
    // off before did not use one up.
    EXPECT_EQ(commandIds(QStringLiteral("/v1/gazebos/*"), "DELETE"), (QStringList{"cmd-1", "cmd-1"}));
    EXPECT_FALSE(store->gazebo(id));
    EXPECT_EQ(model->body(), "empty");
}

// --- the editor ------------------------------------------------------------------------------

TEST(GazeboEditorRules, ValidationAtTheBoundaries)
{
    struct Case {
        const char *text;
        bool position; // 0..10000
        bool maximum;  // 2..500
    };
    // Each text is tried against both ranges, so "1" is a valid position but too small a maximum.
    // The number of twenty nines does not fit into 64 bits and must be refused rather than wrapped
    // into the range.
    const Case cases[] = {
        {"-1", false, false}, {"0", true, false},     {"1", true, false},    {"2", true, true},
        {"500", true, true},  {"501", true, false},   {"10000", true, false},
        {"10001", false, false}, {"abc", false, false}, {"", false, false},   {"  ", false, false},
        {"1.5", false, false},   {"99999999999999999999", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // The rules return a message for a bad value and nothing for a good one, hence the
        // negation.
        EXPECT_EQ(!GazeboEditorModel::boundedProblem(text, 0, 10000), c.position);
        EXPECT_EQ(!GazeboEditorModel::boundedProblem(text, 2, 500), c.maximum);
    }
    EXPECT_EQ(GazeboEditorModel::boundedProblem(QStringLiteral("x"), 0, 10000),
              "Введите число от 0 до 10000");
    EXPECT_EQ(GazeboEditorModel::boundedProblem(QStringLiteral("1"), 2, 500),
              "Введите число от 2 до 500");
    EXPECT_EQ(GazeboEditorModel::titleProblem(QStringLiteral(" \t ")), "Введите название");
    EXPECT_FALSE(GazeboEditorModel::titleProblem(QStringLiteral(" Чай ")));

    EXPECT_TRUE(GazeboEditorModel::opensAsDialog(600));
    EXPECT_FALSE(GazeboEditorModel::opensAsDialog(599));
    // NaN fails every comparison, so a plain "width >= 600" would give false here. A width that is
    // not known must still choose the dialog.
    EXPECT_TRUE(GazeboEditorModel::opensAsDialog(std::nan("")));
}

// Builds on the screen's fixture to reuse add(), commandIds() and the id counter, so ids taken by
// an editor appear in the same series.
class GazeboEditorTest : public GazebosScreenTest {
protected:
    // Without a gazebo the editor creates one; with a gazebo it edits that one. The closed signal
    // is counted, because closing is how the editor reports that it is done.
    std::unique_ptr<GazeboEditorModel> editor(std::optional<Gazebo> gazebo = std::nullopt)
    {
        auto model = std::make_unique<GazeboEditorModel>(
            *store, std::move(gazebo), false, [this] { return QStringLiteral("cmd-%1").arg(++issued); });
        QObject::connect(model.get(), &GazeboEditorModel::closed, [this] { ++closings; });
        return model;
    }
    // Waits for the submission itself and then for the work it leaves behind, so requests and
    // store can be checked right away.
    void save(GazeboEditorModel &model)
    {
        test::waitFor(model.submit());
        settle();
    }
    int closings = 0;
};

TEST_F(GazeboEditorTest, ANewGazeboStartsEmptyAndValidatesOnlyOnSave)
{
    auto model = editor();
    EXPECT_EQ(model->heading(), "Новая беседка");
    EXPECT_EQ(model->title(), "");
    EXPECT_EQ(model->position(), "0");
    EXPECT_EQ(model->maximum(), "25");
    EXPECT_FALSE(model->screenSharingEnabled());
    model->setPosition(QStringLiteral("-1"));
    EXPECT_EQ(model->positionError(), ""); // not before a save
    // The first save turns validation on. All fields are checked together, so title and position
    // both show their error, and no request goes out.
    save(*model);
    EXPECT_EQ(model->titleError(), "Введите название");
    EXPECT_EQ(model->positionError(), "Введите число от 0 до 10000");
    EXPECT_EQ(model->maximumError(), "");
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/gazebos"), "POST"), 0);

    model->setTitle(QStringLiteral("  Чайная  "));
    model->setPosition(QStringLiteral("3"));
    // A description of blanks counts as none and is sent as null, while the title loses the blanks
    // around it.
    model->setDescription(QStringLiteral("   "));
    model->setScreenSharingEnabled(true);
    save(*model);
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(model->saving()); // until the view has gone
    const auto sent = server.lastRequest(QStringLiteral("/v1/gazebos"), "POST");
    ASSERT_TRUE(sent);
    // Compares the whole body, including the fields the editor does not offer: public, no chat, no
    // video. Those are the properties the gazebos screen asks of a listed gazebo. The id is cmd-1,
    // so the save that failed validation took none.
    EXPECT_EQ(toQString(writeCompact(sent->jsonBody())),
              "{\"title\":\"Чайная\",\"description\":null,\"position\":3,\"maxParticipants\":25,"
              "\"screenSharingEnabled\":true,\"accessType\":\"public\",\"chatId\":null,"
              "\"videoEnabled\":false,\"commandId\":\"cmd-1\"}");
    EXPECT_EQ(store->gazebos().size(), 1);
}

TEST_F(GazeboEditorTest, AnEditSendsOnlyItsFieldsAndKeepsItsIdForTheSameValues)
{
    // Seeded as switched off to show at the end that an edit leaves the status alone; the body
    // sent there has no status field.
    const QString id = add(QStringLiteral("Планёрка"), 4,
                           Json{{"description", "Утро"}, {"status", "disabled"}});
    load();
    auto model = editor(store->gazebo(id));
    EXPECT_EQ(model->heading(), "Редактировать беседку");
    EXPECT_EQ(model->description(), "Утро");
    EXPECT_EQ(model->position(), "4");
    EXPECT_EQ(model->maximum(), "10");
    model->setDescription(QString());

    // The conflict is refused by the server after the request was sent, so the editor stays open,
    // unlocks itself and keeps what was typed.
    server.failNext(QStringLiteral("/v1/gazebos/*"), 409, QStringLiteral("gazebo_command_conflict"));
    save(*model);
    EXPECT_EQ(closings, 0);
    EXPECT_FALSE(model->saving());
    EXPECT_EQ(model->error(), "Команда уже использована с другими данными. Измените данные и повторите.");
    EXPECT_EQ(model->description(), ""); // kept as typed
    // The id belongs to the values as they would be sent. Trimmed, this title equals the earlier
    // one, so the second save repeats cmd-1.
    model->setTitle(QStringLiteral(" Планёрка ")); // blanks around change nothing
    save(*model);
    EXPECT_EQ(closings, 1);

    // A new editor reads the gazebo as just saved, hence the null description in its body. It
    // shares no pending command with the first one and takes cmd-2.
    auto again = editor(store->gazebo(id));
    again->setMaximum(QStringLiteral("12"));
    save(*again);
    EXPECT_EQ(commandIds(QStringLiteral("/v1/gazebos/*"), "PATCH"),
              (QStringList{"cmd-1", "cmd-1", "cmd-2"}));
    const auto sent = server.lastRequest(QStringLiteral("/v1/gazebos/*"), "PATCH");
    EXPECT_EQ(toQString(writeCompact(sent->jsonBody())),
              "{\"title\":\"Планёрка\",\"description\":null,\"position\":4,\"maxParticipants\":12,"
              "\"screenSharingEnabled\":false,\"commandId\":\"cmd-2\"}");
    EXPECT_EQ(store->gazebo(id)->status, GazeboStatus::disabled);
}

// Two failed saves with the same values share cmd-1; switching screen sharing on makes it another
// command, so the third save takes cmd-2. The server can thus tell a repeat from a new request.
TEST_F(GazeboEditorTest, AnyChangedValueGivesANewId)
{
    auto model = editor();
    model->setTitle(QStringLiteral("Чай"));
    server.failNext(QStringLiteral("/v1/gazebos"), 503);
    save(*model);
    server.failNext(QStringLiteral("/v1/gazebos"), 503);
    save(*model);
    model->setScreenSharingEnabled(true);
    server.failNext(QStringLiteral("/v1/gazebos"), 503);
    save(*model);
    EXPECT_EQ(commandIds(QStringLiteral("/v1/gazebos"), "POST"),
              (QStringList{"cmd-1", "cmd-1", "cmd-2"}));
    EXPECT_EQ(model->error(), "Сервер вернул неполный ответ");
    // After a failed save the editor can still be left, and that closes it just once.
    model->cancel();
    EXPECT_EQ(closings, 1);
}

// --- the invite sheet ------------------------------------------------------------------------

WorkspaceUser userOf(const QString &id, const QString &name, PresenceStatus presence)
{
    WorkspaceUser user;
    user.id = id;
    user.displayName = name;
    user.presence = presence;
    return user;
}

// Reduces a list to its ids, so a failed comparison prints a short and readable order.
QStringList idsOf(const std::vector<WorkspaceUser> &users)
{
    QStringList out;
    for (const WorkspaceUser &user : users)
        out << user.id;
    return out;
}

TEST(GazeboInviteSheet, InvitationOrder)
{
    const std::vector<WorkspaceUser> users{
        userOf("u1", "борис", PresenceStatus::offline),
        userOf("u2", "Анна", PresenceStatus::unknown),
        userOf("u3", "Вера", PresenceStatus::away),
        userOf("u4", "анна", PresenceStatus::busy),
        userOf("u0", "Анна", PresenceStatus::online),
        userOf("me", "Я", PresenceStatus::online),
        userOf("u5", "Глеб", PresenceStatus::online),
    };
    // The two excluded people drop out although both are online. Presence counts before the name:
    // u3 "Вера", who is away, stands ahead of u2 "Анна", whose presence is unknown.
    EXPECT_EQ(idsOf(invitationOrder(users, {QStringLiteral("me"), QStringLiteral("u5")})),
              (QStringList{"u0", "u4", "u3", "u2", "u1"}));
}

class GazeboInviteSheetTest : public GazeboStoreFixture {
protected:
    // Adds people p000, p001 and so on, and puts the first firstIncluded of them into the excluded
    // set. The numbers are padded to three digits, so the order by name equals the order by
    // number.
    void people(int count, int firstIncluded)
    {
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
            users.addUser(id, QStringLiteral("Коллега %1").arg(i, 3, 10, QLatin1Char('0')));
            if (i < firstIncluded)
                excluded << id;
        }
    }
    // Hands over the excluded set as it stands, so people() comes first in a test. Opening the
    // sheet may start loading pages by itself.
    std::unique_ptr<GazeboInviteSheetModel> sheet()
    {
        auto model = std::make_unique<GazeboInviteSheetModel>(directory, excluded, h.clock);
        model->open();
        return model;
    }
    // A finished page can start the request for the next one, so a single wait is not enough; four
    // rounds cover the three pages used here. A failed ASSERT leaves this helper only, and the
    // test goes on.
    void settleUsers()
    {
        for (int round = 0; round < 4; ++round) {
            ASSERT_TRUE(runUntil([&] { return http.inFlightCount() == 0; }));
            drain();
        }
    }
    // Counts each request for a page, including the directory's own first load and those the
    // server refused.
    int pagesRequested() const { return server.requestCount(QStringLiteral("/v1/users"), "GET"); }

    // Members are built in the order of declaration, and this order matters: the routes come
    // first, then the api over server and http, and the directory last, as it takes the api. The
    // session is read at the time of a call.
    FakeUsersState &users = installUsersRoutes(server);
    HttpUsersApi usersApi{server.baseUrl(), http, h.clock};
    QString session = fakeSessions(server).issue(QStringLiteral("u1"));
    UserDirectoryStore directory{usersApi, [] {}, h.rt(), [this] { return session; }, h.clock};
    QSet<QString> excluded;
};

TEST_F(GazeboInviteSheetTest, PagesThroughExcludedPeopleWithoutScrolling)
{
    people(120, 110); // the first two pages hold only people of the call
    // Brings in the first page before the sheet exists. The sheet then finds nobody to show and
    // has to ask for the rest on its own.
    test::waitFor(directory.load());
    auto model = sheet();
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // No row is there yet, but more pages are to come, so the text must not claim that there is
    // nobody to invite.
    EXPECT_EQ(model->emptyText(), "Загрузка…");
    settleUsers();
    // One page from the directory's load and two fetched by the sheet. Of 120 people 110 are
    // excluded, which leaves ten rows starting with p110.
    EXPECT_EQ(pagesRequested(), 3);
    ASSERT_EQ(model->count(), 10);
    EXPECT_EQ(model->data(model->index(0), GazeboInviteSheetModel::UserIdRole), "p110");
    // The name is "Коллега 110", so the second initial is the first digit of its number.
    EXPECT_EQ(model->data(model->index(0), GazeboInviteSheetModel::InitialsRole), "К1");
    EXPECT_EQ(model->data(model->index(0), GazeboInviteSheetModel::DotOpacityRole), 1.0);
    EXPECT_FALSE(model->presenceStale());
}

TEST_F(GazeboInviteSheetTest, LoadsAheadOnlyNearTheEnd)
{
    people(120, 0);
    test::waitFor(directory.load());
    ASSERT_TRUE(directory.hasMore());
    auto model = sheet();
    model->setRemaining(900);
    settleUsers();
    // The one request is the load above: with plenty of list left below the view, the sheet asks
    // for nothing.
    EXPECT_EQ(pagesRequested(), 1);
    // Near the end: pages follow until the list reports more room (here never: to the end).
    model->setRemaining(199.5);
    settleUsers();
    // The remaining room is not reported again, so the sheet goes on page by page until the
    // directory has no more, which is three requests for 120 people.
    EXPECT_EQ(pagesRequested(), 3);
    EXPECT_EQ(model->count(), 120);
    EXPECT_FALSE(model->wantsMore());
}

TEST_F(GazeboInviteSheetTest, APageErrorShowsARetryThatGoesOn)
{
    people(120, 110);
    test::waitFor(directory.load());
    // Set after the first page has arrived, so the failure hits the page that the sheet requests
    // by itself.
    server.failNext(QStringLiteral("/v1/users"), 500);
    auto model = sheet();
    settleUsers();
    EXPECT_TRUE(model->pageError());
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(model->emptyText(), "Некого пригласить");
    // The loaded page and the failed one. The sheet must not repeat a failed page unasked, or a
    // broken server would be called again and again.
    EXPECT_EQ(pagesRequested(), 2);

    // Keeps the retried page open, so the state during loading can be checked and a second retry
    // can be tried.
    server.hold(QStringLiteral("/v1/users"));
    model->retry();
    ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/users")));
    EXPECT_FALSE(model->retryEnabled());
    model->retry(); // while a page loads: nothing
    server.release(QStringLiteral("/v1/users"));
    settleUsers();
    EXPECT_FALSE(model->pageError());
    EXPECT_EQ(model->count(), 10);
    // The first page, the failed one, its retry and the last page make four. Had the second
    // retry() gone through, there would be five.
    EXPECT_EQ(pagesRequested(), 4);
}

TEST_F(GazeboInviteSheetTest, EmptyTextAndPicking)
{
    people(3, 3);
    // Opened before the directory has loaded anything, unlike in the tests above, so the text has
    // to move from loading to empty while the sheet is showing.
    auto model = sheet();
    Pending<> loading(directory.load());
    EXPECT_EQ(model->emptyText(), "Загрузка…");
    ASSERT_TRUE(loading.waitDone());
    settleUsers();
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(model->emptyText(), "Некого пригласить");

    model->setQuery(QStringLiteral("Коллега"));
    EXPECT_EQ(model->emptyText(), "Загрузка…"); // the search is pending
    // The search waits for a pause in typing. The fake clock has to pass it, or the request would
    // not go out and the text would stay at loading.
    h.clock.advance(UserDirectoryStore::kSearchPause);
    settleUsers();
    // The query matches all three people, but each of them is excluded, so the answer of the
    // search still leaves no row.
    EXPECT_EQ(model->emptyText(), "Некого пригласить");

    excluded.clear();
    // The sheet is told of the new set through its setter and must rebuild its rows from people
    // already found: with only p000 excluded, p001 and p002 remain.
    model->setExcludedUserIds({QStringLiteral("p000")});
    ASSERT_EQ(model->count(), 2);
    QStringList picked;
    QObject::connect(model.get(), &GazeboInviteSheetModel::picked,
                     [&](const QString &id) { picked << id; });
    // Row 1 is the second of the two remaining people, so p002 must be reported, once and by id.
    model->pick(model->data(model->index(1), GazeboInviteSheetModel::UserIdRole).toString());
    EXPECT_EQ(picked, QStringList{"p002"});
}

} // namespace
