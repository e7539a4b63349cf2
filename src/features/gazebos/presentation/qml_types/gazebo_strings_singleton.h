#pragma once
// The QML singleton `GazeboStrings`: the gazebo texts in the client's language
// (`GazeboStrings.texts.invitationJoin`).

#include "features/gazebos/presentation/gazebo_presentation_strings.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class GazeboStringsSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(GazeboStrings)
    QML_SINGLETON
    Q_PROPERTY(quillora::GazeboPresentationStrings texts READ texts CONSTANT)
public:
    explicit GazeboStringsSingleton(QObject *parent = nullptr) : QObject(parent) {}
    GazeboPresentationStrings texts() const { return GazeboPresentationStrings::forLocale(); }
};

} // namespace quillora
