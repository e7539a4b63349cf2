#include "ui/kit/qml_types/accessible_enabled_state.h"

#include "ui/kit/qml_types/button_accessible.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace quillora {

AccessibleEnabledState::AccessibleEnabledState(QObject *owner)
    : QObject(owner), m_item(qobject_cast<QQuickItem *>(owner))
{
    // Qt asks the factories from the last installed: installed after Qt Quick's own (which Qt
    // Quick installs as it loads), this one is asked first and leaves every other object to it.
    static const bool installed = [] {
        QAccessible::installFactory(buttonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (m_item)
        connect(m_item, &QQuickItem::enabledChanged, this, &AccessibleEnabledState::announceEnabledChange);
}

AccessibleEnabledState *AccessibleEnabledState::qmlAttachedProperties(QObject *owner)
{
    return new AccessibleEnabledState(owner);
}

AccessibleEnabledState *AccessibleEnabledState::of(QObject *item)
{
    return qobject_cast<AccessibleEnabledState *>(
        qmlAttachedPropertiesObject<AccessibleEnabledState>(item, false));
}

void AccessibleEnabledState::setReported(bool on)
{
    if (m_reported == on)
        return;
    m_reported = on;
    emit reportedChanged();
}

void AccessibleEnabledState::announceEnabledChange()
{
    if (!m_reported || !QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.disabled = true;
    changed.focusable = true;
    QAccessibleStateChangeEvent event(m_item, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace quillora

#include "moc_accessible_enabled_state.cpp"
