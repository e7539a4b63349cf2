// The invite sheet's order, run on every directory change while the sheet is open: 5,000 people
// of the workspace (present ones scattered among them) without the 50 people of the call.

#include "features/gazebos/screens/gazebo_invite_sheet_model.h"

#include <QSet>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace quillora;

constexpr int kPeople = 5000;
constexpr int kInCall = 50;

void InvitationOrder(benchmark::State &state)
{
    const PresenceStatus statuses[] = {PresenceStatus::offline, PresenceStatus::online,
                                       PresenceStatus::away, PresenceStatus::busy,
                                       PresenceStatus::unknown};
    std::vector<WorkspaceUser> users;
    users.reserve(kPeople);
    QSet<QString> inCall;
    for (int i = 0; i < kPeople; ++i) {
        WorkspaceUser user;
        user.id = QStringLiteral("u%1").arg(i);
        // Names that share long prefixes, in no order, so the comparison does real work.
        user.displayName = QStringLiteral("Коллега %1").arg((i * 7919) % kPeople);
        user.presence = statuses[(i * 31) % 5];
        if (i % (kPeople / kInCall) == 0)
            inCall.insert(user.id);
        users.push_back(std::move(user));
    }
    for (auto _ : state) {
        std::vector<WorkspaceUser> ordered = invitationOrder(users, inCall);
        benchmark::DoNotOptimize(ordered.data());
    }
    state.SetItemsProcessed(state.iterations() * kPeople);
}
BENCHMARK(InvitationOrder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
