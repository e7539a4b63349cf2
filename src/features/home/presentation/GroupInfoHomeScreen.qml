import QtQuick
import Quillora

// The group information screen as the home's information pane shows it: the screen with its
// tab pages in place. "Беседка" is the group gazebo's recordings tab, "Ветки" the group's
// threads (opened in the conversation pane), "Медиа" and "Файлы" the chat's attachment
// catalogue, whose file rows show their message in the chat. Each page's model is made when the
// page is made and ended with it.
GroupInfoScreen {
    id: screen

    gazeboPane: Component {
        GroupGazeboRecordingsTab {
            id: recordings
            objectName: "group-info-recordings"
            Component.onCompleted: {
                // Made once: the group and the first may-manage flag; later flags are handed on.
                if (screen.model)
                    model = App.newGroupGazeboRecordings(recordings, screen.model.chatId,
                                                         screen.model.canManageGazebo)
            }
            Component.onDestruction: if (model) model.dispose()
            Connections {
                target: screen.model
                function onChanged() {
                    if (recordings.model && screen.model)
                        recordings.model.setCanManage(screen.model.canManageGazebo)
                }
            }
        }
    }
    threadsPane: Component {
        GroupThreadsTab {
            store: screen.model ? screen.model.threads : null
            onOpenThread: (threadId) => screen.model.openThread(threadId)
        }
    }
    mediaPane: Component {
        ChatAttachmentPane {
            store: screen.model ? screen.model.attachments : null
            category: "media"
        }
    }
    filesPane: Component {
        ChatAttachmentPane {
            store: screen.model ? screen.model.attachments : null
            category: "files"
            showsInChat: true
            onShowInChat: (messageId) => screen.model.showInChat(messageId)
        }
    }
}
