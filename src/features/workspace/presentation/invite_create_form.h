#pragma once
// The creation sheet of an invite link: the kind line under the e-mail field, and the create
// button enabled for an empty or plausible e-mail. The sheet closes with `result()`.

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace quillora {

inline constexpr int kInviteLabelMaxCodePoints = 120;

class InviteCreateForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString kindLine READ kindLine NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(int labelLimit READ labelLimit CONSTANT)
public:
    explicit InviteCreateForm(QObject *parent = nullptr) : QObject(parent) {}

    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &label() const { return m_label; }
    void setLabel(const QString &label);
    QString kindLine() const;
    bool canCreate() const;
    int labelLimit() const { return kInviteLabelMaxCodePoints; }
    // {"email": trimmed or null, "label": trimmed or null}.
    Q_INVOKABLE QVariantMap result() const;

signals:
    void changed();

private:
    QString m_email;
    QString m_label;
};

} // namespace quillora
