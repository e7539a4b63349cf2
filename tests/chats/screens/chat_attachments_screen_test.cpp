// The attachments page's model: its tabs, its back, the jump to a message, and closing itself
// with any viewer over it once the server answers that the chat does not exist.

#include "chat_screens_fixture.h"
#include "core/async/spawn.h"
#include "fake_page_stack.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/presentation/chat_attachments_screen_model.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class AttachmentsScreenTest : public ChatScreensTest {
protected:
    void SetUp() override
    {
        chats.addChat("g1", "group", "Команда", {{"u1", "Анна", "owner"}, {"u2", "Борис"}});
        chats.addAttachment("g1", "media", "a1", "a1.png", "image/png");
        store = std::make_unique<ChatAttachmentStore>("g1", api, [] {}, noRevalidation(),
                                                      *realtime, tokenGetter());
        spawn(pages.push(PageRequest{.source = {}, .properties = {}, .key = "chat-attachments-screen"}));
        screen = std::make_unique<ChatAttachmentsScreenModel>(
            *store, &pages, &overlays, [this](const QString &id) { shownMessages << id; });
    }
    void TearDown() override
    {
        screen.reset();
        store->dispose();
        store.reset();
        ChatScreensTest::TearDown();
    }

    FakePageStack pages;
    std::unique_ptr<ChatAttachmentStore> store;
    std::unique_ptr<ChatAttachmentsScreenModel> screen;
    QStringList shownMessages;
};

} // namespace

TEST_F(AttachmentsScreenTest, TabsSwitchWithinTheTwoAndMessagesGoToTheChat)
{
    EXPECT_EQ(screen->currentTab(), 0);
    screen->previousTab();
    EXPECT_EQ(screen->currentTab(), 0);
    screen->nextTab();
    screen->nextTab();
    EXPECT_EQ(screen->currentTab(), 1);
    screen->showInChat("m-a1");
    EXPECT_EQ(shownMessages, QStringList{"m-a1"});
}

TEST_F(AttachmentsScreenTest, ALostChatClosesAnOpenViewerAndThePage)
{
    overlays.holdAnswers(true);
    spawn(overlays.open(ModalRequest{})); // a viewer opened over the page
    ASSERT_EQ(overlays.openCount(), 1);
    // The server no longer knows the chat: the store is lost on its next read.
    chats.chats.clear();
    test::waitFor(store->open(ChatAttachmentCategory::media));
    ASSERT_TRUE(store->isAccessLost());
    ASSERT_TRUE(runUntil([&] { return pages.depth() == 0; }));
    EXPECT_EQ(overlays.dismissAllCount(), 1);
    EXPECT_EQ(overlays.openCount(), 0);
    EXPECT_TRUE(screen->closedItself());
}
