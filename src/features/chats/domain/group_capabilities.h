#pragma once
// What the signed-in user may do in a group, as the group's details report it.

#include "core/json/json_fwd.h"

namespace quillora {

struct GroupCapabilities {
    bool edit = false;
    bool addMembers = false;
    bool removeMembers = false;
    bool manageAdmins = false;
    bool pinMessages = false;
    bool transferOwnership = false;
    bool deleteGroup = false; // JSON key "delete"
    bool manageGazebo = false;
    bool leave = false;
    bool readInvites = false;
    bool inviteGuests = false;
    bool removeGuests = false;
    bool changeAccessType = false;
    bool forwardMessages = false;

    // Each flag is true only when its key holds JSON true, except: "manageGazebo" follows
    // "edit" when the key is missing, and "forwardMessages" is true unless the key holds JSON
    // false. `capabilities` may be null (no object at all).
    static GroupCapabilities fromJson(const Json *capabilities);

    // All fourteen false: no permission at all, where no details are known.
    static GroupCapabilities none() { return GroupCapabilities{}; }

    bool operator==(const GroupCapabilities &) const = default;
};

} // namespace quillora
