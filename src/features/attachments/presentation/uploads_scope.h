#pragma once
// The application-wide uploads client as screens reach it: the composition root makes one scope
// around the whole user interface (enclosing the attachments scope) and hands it to the view
// models that build upload trays and avatar uploaders.

#include <QObject>

namespace quillora {

class UploadsApi;

class UploadsScope : public QObject {
    Q_OBJECT

public:
    explicit UploadsScope(UploadsApi &uploads, QObject *parent = nullptr);

    UploadsApi &uploads() const { return m_uploads; }

    // The uploads client of the nearest scope, none when there is no scope.
    static UploadsApi *maybeOf(const UploadsScope *scope);
    // Dependents rebuild when a replacing scope holds a different client.
    static bool updateShouldNotify(const UploadsScope &previous, const UploadsScope &next)
    {
        return &previous.m_uploads != &next.m_uploads;
    }

private:
    UploadsApi &m_uploads;
};

} // namespace quillora
