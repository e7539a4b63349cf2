#pragma once
// The question before a workspace is deleted: who loses access, how long the deletion can be
// undone, and "Удалить" enabled only once the person has typed the workspace's name.
//
//     const bool yes = co_await WorkspaceDeleteDialog::ask(overlays, memberCount, title);
//
// `WorkspaceDeleteForm` holds the dialog's rules for its QML view.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

class Overlays;

inline constexpr int kWorkspaceDeleteGraceDays = 30;

// The typed text and the name, each trimmed and in Unicode lower case, are equal; inner
// blanks and every other character must match exactly.
bool workspaceDeleteConfirmed(const QString &typed, const QString &name);
// By the number of other members (member count − 1); unknown without a count.
QString workspaceDeleteFirstParagraph(std::optional<qint64> memberCount);
QString workspaceDeleteSecondParagraph(int graceDays);

class WorkspaceDeleteDialog {
public:
    static QUrl source();
    // True only when the person confirmed; a dismissal answers false. `name` is the trimmed
    // title the person has to type ("Без названия" for a workspace without a name).
    static QCoro::Task<bool> ask(Overlays &overlays, std::optional<qint64> memberCount,
                                 QString name);
};

// The dialog's state for QML: the name, the count (below 1: unknown), the typed text.
class WorkspaceDeleteForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(int memberCount READ memberCount WRITE setMemberCount NOTIFY changed)
    Q_PROPERTY(int graceDays READ graceDays WRITE setGraceDays NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool confirmed READ confirmed NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString firstParagraph READ firstParagraph NOTIFY changed)
    Q_PROPERTY(QString secondParagraph READ secondParagraph NOTIFY changed)
public:
    explicit WorkspaceDeleteForm(QObject *parent = nullptr) : QObject(parent) {}

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    int memberCount() const { return m_memberCount; }
    void setMemberCount(int count);
    int graceDays() const { return m_graceDays; }
    void setGraceDays(int days);
    const QString &text() const { return m_text; }
    void setText(const QString &text);

    bool confirmed() const { return workspaceDeleteConfirmed(m_text, m_name); }
    QString title() const;
    QString firstParagraph() const;
    QString secondParagraph() const { return workspaceDeleteSecondParagraph(m_graceDays); }
    // Enter in the field: true (close with a yes) only when the name matches.
    Q_INVOKABLE bool submit() const { return confirmed(); }

signals:
    void changed();

private:
    QString m_name;
    int m_memberCount = 0;
    int m_graceDays = kWorkspaceDeleteGraceDays;
    QString m_text;
};

} // namespace quillora
