/*
 * Validates a code snippet while it is being typed and again when the dialog returns it. The
 * setters store raw input and emit one shared change signal, and the derived values (tag, errors,
 * size line, canSend) are computed from it on reading. snippet() is the single gate: result()
 * passes its value to QML, and showSnippetComposer() rebuilds a model from the dialog's answer and
 * returns that model's snippet().
 */
#include "features/conversation/presentation/composer/snippet_composer_model.h"

#include "core/util/trim_unicode.h"
#include "features/messages/domain/message_content.h"

#include "ui/kit/overlays.h"

#include <QJSValue>
#include <QVariantMap>

namespace quillora {

QCoro::Task<std::optional<CodeSnippet>> showSnippetComposer(Overlays &overlays)
{
    ModalRequest request;
    request.source =
        QUrl(QStringLiteral("qrc:/Quillora/features/conversation/presentation/SnippetComposer.qml"));
    const std::optional<QVariant> result = co_await overlays.open(std::move(request));
    if (!result)
        co_return std::nullopt;
    // The dialog's answer crosses QML as a script value.
    const QVariant value = result->userType() == qMetaTypeId<QJSValue>()
                               ? result->value<QJSValue>().toVariant()
                               : *result;
    // An answer that is not a map becomes an empty one, so title and code are blank and the check
    // below yields none.
    const QVariantMap map = value.toMap();
    // The dialog's own rules ran; they are checked again so only a sendable snippet leaves.
    SnippetComposerModel check;
    check.setTitle(map.value(QStringLiteral("title")).toString());
    check.setLanguage(map.value(QStringLiteral("language")).toString());
    check.setCode(map.value(QStringLiteral("source")).toString());
    co_return check.snippet();
}

const QRegularExpression &snippetLanguagePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9+#._-]{1,32}$"));
    return pattern;
}

SnippetComposerModel::SnippetComposerModel(QObject *parent) : QObject(parent) {}

void SnippetComposerModel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void SnippetComposerModel::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit changed();
}

void SnippetComposerModel::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    // Counted once per change: the size line and the limit read it on every redraw.
    m_bytes = m_code.toUtf8().size();
    emit changed();
}

QString SnippetComposerModel::tag() const
{
    // Normalised before matching, so " Dart " becomes "dart" and passes the lower-case pattern.
    return trimUnicode(m_language).toLower();
}

bool SnippetComposerModel::badLanguage() const
{
    const QString value = tag();
    // An empty tag is not an error; snippet() replaces it with "text".
    return !value.isEmpty() && !snippetLanguagePattern().match(value).hasMatch();
}

qsizetype SnippetComposerModel::bytes() const
{
    return m_bytes;
}

int SnippetComposerModel::titleUnits() const
{
    // Counts UTF-16 units after trimming, so a character outside the basic plane, such as most
    // emoji, counts as two.
    return static_cast<int>(trimUnicode(m_title).size());
}

bool SnippetComposerModel::titleTooLong() const
{
    // MessageContent decides the fit; kTitleLimit only appears in the error text, so the two have
    // to agree.
    return !MessageContent::snippetTitleFits(m_title);
}

bool SnippetComposerModel::canSend() const
{
    return !trimUnicode(m_title).isEmpty() && !trimUnicode(m_code).isEmpty() && !titleTooLong()
           && !tooLarge() && !badLanguage();
}

QString SnippetComposerModel::titleError() const
{
    if (!titleTooLong())
        return {};
    return QStringLiteral("Название слишком длинное: %1 из %2").arg(titleUnits()).arg(kTitleLimit);
}

QString SnippetComposerModel::languageError() const
{
    return badLanguage() ? QStringLiteral("Только латиница, цифры и . _ - + #") : QString();
}

qint64 SnippetComposerModel::kb(qsizetype bytes)
{
    // Half away from zero, in whole numbers: (2 × bytes + 1024) / 2048 for non-negative sizes.
    return (2 * qint64(bytes) + 1024) / 2048;
}

QString SnippetComposerModel::weight() const
{
    if (m_bytes < kWeightFrom)
        return {};
    const QString line = QStringLiteral("%1 из %2 КБ").arg(kb(m_bytes)).arg(kb(kCodeLimit));
    // The prefix depends on exact bytes, not the rounded figure: 65,537 bytes still shows 64 of
    // 64, but with the warning.
    return tooLarge() ? QStringLiteral("Слишком много кода: ") + line : line;
}

QStringList SnippetComposerModel::shortcuts() const
{
    return {QStringLiteral("dart"), QStringLiteral("ts"),   QStringLiteral("js"),
            QStringLiteral("python"), QStringLiteral("sql"),  QStringLiteral("json"),
            QStringLiteral("bash"), QStringLiteral("yaml"), QStringLiteral("text")};
}

std::optional<CodeSnippet> SnippetComposerModel::snippet() const
{
    if (!canSend())
        return std::nullopt;
    const QString language = tag();
    // The title is trimmed but the code goes out as typed, because leading indentation and line
    // breaks belong to it.
    return CodeSnippet{trimUnicode(m_title), language.isEmpty() ? QStringLiteral("text") : language,
                       m_code};
}

QVariant SnippetComposerModel::result() const
{
    const std::optional<CodeSnippet> value = snippet();
    // An invalid QVariant reaches QML as undefined.
    if (!value)
        return {};
    return QVariantMap{{QStringLiteral("title"), value->title},
                       {QStringLiteral("language"), value->language},
                       {QStringLiteral("source"), value->source}};
}

} // namespace quillora

#include "moc_snippet_composer_model.cpp"
