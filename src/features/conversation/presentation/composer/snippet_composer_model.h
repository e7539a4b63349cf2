#pragma once
// The snippet editor's rules: a title that fits, a short lower-case language tag, code within
// 64 KiB of UTF-8, the size line from 32 KiB on, and the snippet it closes with. The dialog
// (SnippetComposer.qml) shows the three fields and sends only what these rules allow.

#include "features/messages/domain/code_snippet.h"

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include <QCoroTask>

namespace quillora {

class Overlays;

// Opens the editor as a modal dialog (this platform has no soft keyboard, so never the page
// form): the finished snippet, none when it was closed without sending.
QCoro::Task<std::optional<CodeSnippet>> showSnippetComposer(Overlays &overlays);

// "^[a-z0-9+#._-]{1,32}$", made once.
const QRegularExpression &snippetLanguagePattern();

class SnippetComposerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString tag READ tag NOTIFY changed)
    Q_PROPERTY(QString titleError READ titleError NOTIFY changed)
    Q_PROPERTY(QString languageError READ languageError NOTIFY changed)
    Q_PROPERTY(QString weight READ weight NOTIFY changed)
    Q_PROPERTY(bool tooLarge READ tooLarge NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(QStringList shortcuts READ shortcuts CONSTANT)

public:
    static constexpr int kTitleLimit = 120;
    static constexpr qsizetype kCodeLimit = 65'536;
    static constexpr qsizetype kWeightFrom = 32'768;

    explicit SnippetComposerModel(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    QString code() const { return m_code; }
    void setCode(const QString &code);

    QString tag() const;
    bool badLanguage() const;
    qsizetype bytes() const;
    bool tooLarge() const { return bytes() > kCodeLimit; }
    int titleUnits() const;
    bool titleTooLong() const;
    bool canSend() const;
    QString titleError() const;
    QString languageError() const;
    // "" below 32,768 bytes; "48 из 64 КБ"; above the limit after "Слишком много кода: ".
    QString weight() const;
    QStringList shortcuts() const;
    // The snippet to send; none unless it can be sent.
    std::optional<CodeSnippet> snippet() const;
    // The same for QML: {title, language, source}, or undefined.
    Q_INVOKABLE QVariant result() const;

    // Bytes / 1024, rounded half away from zero.
    static qint64 kb(qsizetype bytes);

signals:
    void changed();

private:
    QString m_title;
    QString m_language;
    QString m_code;
    qsizetype m_bytes = 0;
};

} // namespace quillora
