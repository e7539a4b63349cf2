/*
 * Turns an optional capabilities object into a full set of flags. Null or a non-object is replaced
 * by an empty object, so the same per-key rules also produce the defaults.
 */
#include "features/chats/domain/group_capabilities.h"

#include "core/json/json.h"

namespace quillora {

GroupCapabilities GroupCapabilities::fromJson(const Json *capabilities)
{
    // With null input the flags end false except forwardMessages, which ends true; none() differs
    // in exactly that flag.
    const Json empty = Json::object();
    const Json &json = capabilities && capabilities->is_object() ? *capabilities : empty;
    const auto isTrue = [&](std::string_view key) { return lenientBool(json, key) == true; };

    GroupCapabilities can;
    can.edit = isTrue("edit");
    can.addMembers = isTrue("addMembers");
    can.removeMembers = isTrue("removeMembers");
    can.manageAdmins = isTrue("manageAdmins");
    can.pinMessages = isTrue("pinMessages");
    can.transferOwnership = isTrue("transferOwnership");
    can.deleteGroup = isTrue("delete");
    // Reads can.edit, so it must stay after the line that sets it. A key holding false wins even
    // when edit is true.
    can.manageGazebo = findMember(json, "manageGazebo") ? isTrue("manageGazebo") : can.edit;
    can.leave = isTrue("leave");
    can.readInvites = isTrue("readInvites");
    can.inviteGuests = isTrue("inviteGuests");
    can.removeGuests = isTrue("removeGuests");
    can.changeAccessType = isTrue("changeAccessType");
    // An empty optional compares unequal to false, so a missing key allows forwarding.
    can.forwardMessages = lenientBool(json, "forwardMessages") != false;
    return can;
}

} // namespace quillora
