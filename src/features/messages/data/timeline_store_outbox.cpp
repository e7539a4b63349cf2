// Where the timeline follows the account's outbox: putting back the copies of unsent sends when
// the chat opens, retrying failed sends when the connection is back, and listening to the
// durable outbox's commits and changes. The send path fills these in; until it does, the
// timeline holds no own copies that they would restore, retry or replace.

#include "features/messages/data/timeline_store.h"

namespace quillora {

QCoro::Task<> TimelineStore::restoreOutbox()
{
    co_return;
}

QCoro::Task<> TimelineStore::flush()
{
    co_return;
}

void TimelineStore::listenToDurableOutbox()
{
}

} // namespace quillora
