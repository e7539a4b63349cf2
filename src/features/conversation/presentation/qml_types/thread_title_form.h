#pragma once
// The title sheet's rule for QML: `ready` follows `text` (threadTitleReady).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class ThreadTitleForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool mustChange MEMBER m_mustChange NOTIFY changed)
    Q_PROPERTY(QString initial MEMBER m_initial NOTIFY changed)
    Q_PROPERTY(QString text MEMBER m_text NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(int limit READ limit CONSTANT)
public:
    using QObject::QObject;
    bool ready() const;
    int limit() const;
    // What the sheet closes with: the trimmed text.
    Q_INVOKABLE QString answer() const;

signals:
    void changed();

private:
    bool m_mustChange = false;
    QString m_initial;
    QString m_text;
};

} // namespace quillora
