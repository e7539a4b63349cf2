#pragma once
// Places of the home screen that `scripts/run --demo --open TARGET` opens before its screenshot
// ("chat:Команда", "archive", ...). Each screen registers its own targets in a file of its own
// in this folder; nothing central lists them:
//
//     // src/app/open/search_open_target.cpp
//     QUILLORA_OPEN_TARGET(searchTarget, {
//         .name = QStringLiteral("search"),
//         .argument = QStringLiteral("text"),
//         .description = QStringLiteral("the chats section's search with TEXT typed"),
//         .open = [](OpenTargetContext &context) {
//             context.home.setCombinedQuery(context.argument);
//             HomeViewModel *home = &context.home;
//             return OpenResult::showing([home, text = context.argument] { return ...; });
//         },
//     })
//
// Every .cpp file of this folder is built into the application (the folder's CMakeLists.txt
// picks them up), so a new file is the whole registration. A target without an argument is
// written "NAME"; one with an argument "NAME:VALUE" (everything after the first colon, so
// titles may hold colons). A name may have both forms ("settings" and "settings:<section>").
//
// The launcher runs a target once the signed-in home has attached and the chat list is live,
// then takes the screenshot once `shown` holds and the window has drawn it (demo_opener.h).

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class ChatListStore;
class Clock;
class HomeViewModel;
class Overlays;
class PageStack;
class QuilloraApp;
class UserDirectoryStore;
struct ChatListItem;
struct OpenMedia;

struct OpenTargetContext {
    HomeViewModel &home;
    ChatListStore &chats;
    UserDirectoryStore &directory;
    QString argument; // the text after "NAME:"; empty for a target without an argument
    Clock &clock;
    Overlays *overlays = nullptr; // the window's overlay layer; none where nothing draws
    PageStack *pages = nullptr;   // the window's page stack; none where nothing draws
    QuilloraApp *root = nullptr;  // the composition root's services; none in a bare home
    const OpenMedia *media = nullptr; // pictures and videos (open_media.h); none where nothing draws
};

// False while the window shows a group's information screen that has not read its group yet
// (or failed to); true when it shows none (a home without a window).
bool groupInformationSettled();

struct OpenResult {
    // Set when the target cannot be opened (an unknown title): said on stderr, non-zero exit.
    std::optional<QString> error;
    // True once the home's state shows the place; asked before the screenshot is taken.
    std::function<bool()> shown;

    static OpenResult failed(QString why) { return {std::move(why), {}}; }
    static OpenResult showing(std::function<bool()> shown) { return {{}, std::move(shown)}; }
};

struct OpenTarget {
    QString name;        // "chat"
    QString argument;    // what follows the colon, for the usage text ("title"); empty: none
    QString description; // one line for the usage text
    std::function<OpenResult(OpenTargetContext &)> open;
    // A place outside the signed-in home (the onboarding gate): run instead of `open` once the
    // demo account's sign-in has ended, whatever it led to, without waiting for a home.
    std::function<OpenResult(QuilloraApp &root)> openOutsideHome;
    // The e-mail the demo signs in with for this target (with the demo password) instead of
    // the demo person's; empty: the demo person.
    QString demoAccount;

    // "chat:<title>" or "settings".
    QString usage() const;
};

// A target and the argument it was given.
struct ResolvedOpenTarget {
    const OpenTarget *target = nullptr;
    QString argument;
};

class OpenTargets {
public:
    // Registers a target (at static initialisation); false, and nothing changes, when its name
    // and form are taken already.
    static bool add(OpenTarget target);
    // Every target, by name, the form without an argument first.
    static QList<const OpenTarget *> all();
    // The target that `text` names, or the error text that says why there is none.
    static std::optional<ResolvedOpenTarget> resolve(const QString &text, QString *error);
    // "chat:<title>, settings, ..." in the order of `all`.
    static QString usageList();

    // Shared lookups of the targets: the listed chat (rows, then threads) whose title is
    // `title`; null with `error` set (naming the titles there are) when there is none.
    static std::shared_ptr<const ChatListItem> chatTitled(const ChatListStore &chats,
                                                          const QString &title, QString *error);
};

} // namespace quillora

// Registers a target when the application loads. `id` names the registration (unique within
// the folder, the files may share one translation unit).
#define QUILLORA_OPEN_TARGET(id, ...)                                                             \
    namespace {                                                                                   \
    [[maybe_unused]] const bool id##Registered = ::quillora::OpenTargets::add(                    \
        ::quillora::OpenTarget __VA_ARGS__);                                                      \
    }
