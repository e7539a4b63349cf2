#pragma once
// Ends a call whose gazebo the person lost: every forced exit of the gazebo store makes the call
// controller leave that gazebo with the reason accessRevoked (the controller leaves only when
// its call is in that gazebo, and drops the selection and a staged invitation of it).

#include <QMetaObject>

namespace quillora {

class GazeboCallController;
class GazeboStore;

class GazeboCallSessionBinding {
public:
    // Both must outlive the binding or its dispose.
    GazeboCallSessionBinding(GazeboStore &store, GazeboCallController &call);
    ~GazeboCallSessionBinding();
    GazeboCallSessionBinding(const GazeboCallSessionBinding &) = delete;
    GazeboCallSessionBinding &operator=(const GazeboCallSessionBinding &) = delete;

    void dispose();

private:
    QMetaObject::Connection m_subscription;
};

} // namespace quillora
