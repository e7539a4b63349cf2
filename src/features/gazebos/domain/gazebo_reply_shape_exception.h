#pragma once
// A gazebo reply whose own shape is wrong (a member missing or out of range), as opposed to a
// record inside it that its reader refused. The REST client reports both as an incomplete reply,
// but only a refused record carries its refusal text as the failure's detail.

#include "core/json/json.h"

namespace quillora {

class GazeboReplyShapeException : public FormatException {
public:
    using FormatException::FormatException;
};

} // namespace quillora
