#pragma once
// The conversation's header as it stands: the title and its picture, the accessible name of the
// title area by the chat's kind, and the subtitle (who is typing, else the colleague's presence
// or the kind of the chat). The conversation view model rebuilds it on every change of the
// typing marks, the directory or its inputs; QML only lays it out.

#include "features/conversation/presentation/conversation_inputs.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillora {

class ConversationHeaderModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY changed)
    // "thread" (the thread mark), "avatar" (initials, presence, a picture over them) or "" (none).
    Q_PROPERTY(QString picture READ picture NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QColor avatarColor READ avatarColor NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString presence READ presence NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool showOffline READ showOffline NOTIFY changed)
    // The access type of a group or channel ("public", "private"), for its type mark; "" else.
    Q_PROPERTY(QString accessType READ accessType NOTIFY changed)
    Q_PROPERTY(QString titleAreaName READ titleAreaName NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // "typing" (strong accent), "online" (accent) or "idle" (placeholder colour).
    Q_PROPERTY(QString subtitleTone READ subtitleTone NOTIFY changed)
    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY changed)
    // The chat's gazebo, when the header offers its action (the chat has one, and there is a
    // gazebo store and a way to join); "" otherwise. Its people come from `gazeboStore`.
    Q_PROPERTY(QString gazeboId READ gazeboId NOTIFY changed)
    Q_PROPERTY(QObject *gazeboStore READ gazeboStore NOTIFY changed)
public:
    using TypistName = std::function<std::optional<QString>(const QString &userId)>;

    explicit ConversationHeaderModel(QObject *parent = nullptr) : QObject(parent) {}

    void rebuild(const ConversationInputs &inputs, const TypistName &typistName,
                 bool searchOpen);

    // The subtitle's text and tone.
    struct Subtitle {
        QString text;
        QString tone;
        bool operator==(const Subtitle &) const = default;
    };
    static Subtitle subtitleOf(const ConversationInputs &inputs, const TypistName &typistName);

    const QString &title() const { return m_title; }
    const QString &kind() const { return m_kind; }
    bool hasBack() const { return m_hasBack; }
    const QString &picture() const { return m_picture; }
    const QString &initials() const { return m_initials; }
    QColor avatarColor() const { return m_avatarColor; }
    const QString &avatarUrl() const { return m_avatarUrl; }
    const QString &presence() const { return m_presence; }
    bool online() const { return m_online; }
    bool showOffline() const { return m_showOffline; }
    const QString &accessType() const { return m_accessType; }
    const QString &titleAreaName() const { return m_titleAreaName; }
    const QString &subtitle() const { return m_subtitle.text; }
    const QString &subtitleTone() const { return m_subtitle.tone; }
    bool searchOpen() const { return m_searchOpen; }
    const QString &gazeboId() const { return m_gazeboId; }
    QObject *gazeboStore() const { return m_gazeboStore; }
    // The gazebo whose action the header shows; none when it shows none.
    static std::optional<Gazebo> gazeboOf(const ConversationInputs &inputs);

signals:
    void changed();

private:
    QString m_title;
    QString m_kind;
    bool m_hasBack = false;
    QString m_picture;
    QString m_initials;
    QColor m_avatarColor;
    QString m_avatarUrl;
    QString m_presence;
    bool m_online = false;
    bool m_showOffline = false;
    QString m_accessType;
    QString m_titleAreaName;
    Subtitle m_subtitle;
    bool m_searchOpen = false;
    QString m_gazeboId;
    QObject *m_gazeboStore = nullptr;
};

} // namespace quillora
