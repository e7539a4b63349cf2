/*
 * Keeps what the person types as text, checks it and turns it into the JSON body that the store
 * sends. The setters store the text unparsed and emit `changed`; `submit` fills the field errors,
 * builds the body, takes a command id for it and awaits the store's create or update. `m_saving`
 * locks the setters and `cancel` for that time. Success ends in `close`; a failure unlocks the
 * fields and shows its text.
 */
#include "features/gazebos/screens/gazebo_editor_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/gazebos/data/gazebo_store.h"

#include <QRegularExpression>

#include <cmath>

namespace quillora {

namespace {

// Blanks around the number are dropped and a sign is allowed: " +7 " gives 7, while "7.5", "1e3"
// and an empty text give none.
std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = trimUnicode(text);
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Twenty nines pass the pattern but do not fit in 64 bits; the conversion then clears `ok`.
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

GazeboEditorModel::GazeboEditorModel(GazeboStore &store, std::optional<Gazebo> gazebo,
                                     bool fullPage, CommandIds::Generator ids, QObject *parent)
    : QObject(parent), m_store(&store), m_gazebo(std::move(gazebo)), m_fullPage(fullPage),
      m_mutation(std::move(ids))
{
    if (m_gazebo) {
        m_title = m_gazebo->title;
        m_description = m_gazebo->description.value_or(QString());
        m_position = QString::number(m_gazebo->position);
        m_maximum = QString::number(m_gazebo->maxParticipants);
        m_screenSharingEnabled = m_gazebo->screenSharingEnabled;
    } else {
        // Both defaults lie inside their ranges, so a new gazebo needs only a title before it can
        // be saved.
        m_position = QStringLiteral("0");
        m_maximum = QStringLiteral("25");
    }
}

std::optional<QString> GazeboEditorModel::titleProblem(const QString &text)
{
    if (trimUnicode(text).isEmpty())
        return QStringLiteral("Введите название");
    return std::nullopt;
}

// Both ends are allowed, and a text that is no number gets the same message as one out of range:
// with 2 and 500, "2" passes, while "1" and "abc" give "Введите число от 2 до 500".
std::optional<QString> GazeboEditorModel::boundedProblem(const QString &text, qint64 min,
                                                         qint64 max)
{
    const std::optional<qint64> value = wholeNumber(text);
    if (value && *value >= min && *value <= max)
        return std::nullopt;
    return QStringLiteral("Введите число от %1 до %2").arg(min).arg(max);
}

bool GazeboEditorModel::opensAsDialog(double windowWidth)
{
    // NaN compares false with every number, so without its own test it would choose the page.
    return std::isnan(windowWidth) || windowWidth >= kDialogFrom;
}

QString GazeboEditorModel::heading() const
{
    return creating() ? QStringLiteral("Новая беседка") : QStringLiteral("Редактировать беседку");
}

QString GazeboEditorModel::saveLabel() const
{
    return m_saving ? QStringLiteral("Сохранение…") : QStringLiteral("Сохранить");
}

void GazeboEditorModel::setTitle(const QString &text)
{
    // Cut before comparing: a character appended to a title of 80 gives the stored text again, and
    // no signal goes out.
    const QString limited = text.left(kTitleLimit);
    if (m_saving || limited == m_title)
        return;
    m_title = limited;
    emit changed();
}

void GazeboEditorModel::setDescription(const QString &text)
{
    const QString limited = text.left(kDescriptionLimit);
    if (m_saving || limited == m_description)
        return;
    m_description = limited;
    emit changed();
}

void GazeboEditorModel::setPosition(const QString &text)
{
    // Any text is kept, letters included, so the person can type freely; the range matters only
    // once the body is built.
    if (m_saving || text == m_position)
        return;
    m_position = text;
    emit changed();
}

void GazeboEditorModel::setMaximum(const QString &text)
{
    if (m_saving || text == m_maximum)
        return;
    m_maximum = text;
    emit changed();
}

void GazeboEditorModel::setScreenSharingEnabled(bool enabled)
{
    if (m_saving || enabled == m_screenSharingEnabled)
        return;
    m_screenSharingEnabled = enabled;
    emit changed();
}

std::optional<Json> GazeboEditorModel::body() const
{
    const std::optional<qint64> position = wholeNumber(m_position);
    const std::optional<qint64> maximum = wholeNumber(m_maximum);
    // `boundedProblem` already refuses a text that is no whole number; testing the optionals as
    // well keeps the dereferences below valid should that rule change.
    if (titleProblem(m_title) || boundedProblem(m_position, kPositionMin, kPositionMax) ||
        boundedProblem(m_maximum, kMaximumMin, kMaximumMax) || !position || !maximum)
        return std::nullopt;
    const QString description = trimUnicode(m_description);
    Json body = Json::object();
    body["title"] = toStd(trimUnicode(m_title));
    // A description of nothing but blanks goes out as null, not as an empty string.
    body["description"] = description.isEmpty() ? Json() : Json(toStd(description));
    body["position"] = *position;
    body["maxParticipants"] = *maximum;
    body["screenSharingEnabled"] = m_screenSharingEnabled;
    // Only creation sends these fixed values; an update leaves them out of its body.
    if (creating()) {
        body["accessType"] = "public";
        body["chatId"] = nullptr;
        body["videoEnabled"] = false;
    }
    return body;
}

void GazeboEditorModel::save()
{
    spawn(submit(), "save a gazebo");
}

QCoro::Task<> GazeboEditorModel::submit()
{
    // `m_saving` also stays set after a success, so a late second press cannot send the gazebo
    // twice.
    if (m_saving || !m_store)
        co_return;
    // All three messages are set anew before the body is tried, so one attempt marks every faulty
    // field and clears those corrected since.
    m_titleError = titleProblem(m_title);
    m_positionError = boundedProblem(m_position, kPositionMin, kPositionMax);
    m_maximumError = boundedProblem(m_maximum, kMaximumMin, kMaximumMax);
    const std::optional<Json> prepared = body();
    if (!prepared) {
        emit changed();
        co_return;
    }
    // The keyed text must not hold the id itself, so `commandId` goes into a copy afterwards;
    // otherwise equal fields would not give equal text.
    const QString commandId = m_mutation.prepare(toQString(writeCompact(*prepared)));
    Json sent = *prepared;
    sent["commandId"] = toStd(commandId);
    m_saving = true;
    m_error.reset();
    emit changed();

    QPointer self(this);
    QPointer<GazeboStore> store = m_store;
    std::optional<QString> failure;
    if (m_gazebo)
        failure = co_await store->update(m_gazebo->id, std::move(sent));
    else
        failure = co_await store->create(std::move(sent));
    // After `dispose` the object can live on until its deferred deletion, so `m_shown` is tested
    // besides `self`.
    if (!self || !m_shown)
        co_return;
    if (!failure) {
        close(); // the saving flag stays set until the view has gone
        co_return;
    }
    m_error = failure;
    m_saving = false;
    emit changed();
}

void GazeboEditorModel::cancel()
{
    if (m_saving)
        return;
    close();
}

// A finished save and a cancel both end here; the flag lets `closed` go out once, as the page's
// opener answers each one by popping the stack.
void GazeboEditorModel::close()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}

} // namespace quillora

#include "moc_gazebo_editor_model.cpp"
