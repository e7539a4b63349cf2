#pragma once
// A join ticket that an accepted invitation obtained, staged for the call: the first join of
// that gazebo uses it as it is; every later attempt (an expired ticket, a quick rejoin, a retry)
// asks the invitation again through `refetch` instead of the plain ticket endpoint, until the
// call connects or the admissions are cleared.

#include "features/gazebos/domain/gazebo_ticket.h"

#include <QCoroTask>

#include <functional>

namespace quillora {

struct GazeboInvitationAdmission {
    GazeboTicket ticket;
    std::function<QCoro::Task<GazeboTicket>()> refetch;
    // Set once the staged ticket was handed to a join.
    bool used = false;
};

} // namespace quillora
