#pragma once
// The direct chat's information screen fed by the home's direct information pane: the pane's
// current chat row, person, profile state, catalogue and actions become the screen's inputs,
// handed again whenever the pane changes.

namespace quillora {

class DirectChatInfoModel;
class DirectInfoPaneViewModel;
struct DirectChatInfoInputs;

// The pane's values now.
DirectChatInfoInputs directChatInfoInputs(DirectInfoPaneViewModel &pane);

// Hands `model` the pane's values now and after every change of the pane, while both live.
void bindDirectChatInfo(DirectChatInfoModel &model, DirectInfoPaneViewModel &pane);

} // namespace quillora
