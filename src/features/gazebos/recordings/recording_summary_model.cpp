/*
 * Turns a recording's summary JSON into headed sections or a single message, and keeps that view
 * current. `load` fetches the summary from the store, then `rebuild` passes the result or the
 * error text to `recordingSummaryView` and emits `changed`. Store updates and a timer, set while
 * the summary is pending, both lead back to `load` through `refresh`. A generation number lets
 * only the latest load write its result.
 */
#include "features/gazebos/recordings/recording_summary_model.h"

#include "core/async/spawn.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/recordings/recording_labels.h"

#include <QVariantMap>

#include <array>

namespace quillora {

namespace {

struct SectionKey {
    const char *key;
    const char *heading;
};

// The order here is the order in which sections are shown, whatever the order of keys in the JSON.
const std::array<SectionKey, 4> &sectionKeys()
{
    static const std::array<SectionKey, 4> keys{{{"recap", "Краткое резюме"},
                                                 {"decisions", "Решения"},
                                                 {"agreements", "Договорённости"},
                                                 {"openQuestions", "Открытые вопросы"}}};
    return keys;
}

// Version 1 is the only one this client reads.
bool isVersionOne(const Json &summary)
{
    const auto found = summary.find("version");
    // The type check comes first because `get<double>` throws on a string. Comparing as a double
    // accepts both 1 and 1.0.
    return found != summary.end() && found->is_number() && found->get<double>() == 1.0;
}

std::optional<QString> statusOf(const Json &summary)
{
    // An unusable summary yields no status rather than an error, which `recordingSummaryView`
    // shows as unavailable.
    if (!summary.is_object() || !isVersionOne(summary))
        return std::nullopt;
    const auto found = summary.find("status");
    if (found == summary.end() || !found->is_string())
        return std::nullopt;
    return toQString(found->get_ref<const std::string &>());
}

QList<RecordingSummarySection> sectionsOf(const Json &content)
{
    QList<RecordingSummarySection> sections;
    // Malformed entries are skipped one by one, so they don't cost the rest. With a recap of
    // {"text": "A"} and decisions holding only a blank text, the result is one section, the recap
    // with "A".
    for (const SectionKey &key : sectionKeys()) {
        const auto found = content.find(key.key);
        if (found == content.end())
            continue;
        // A single object stands for a list of one.
        const Json items = found->is_array() ? *found : Json::array({*found});
        RecordingSummarySection section{QString::fromUtf8(key.heading), {}};
        for (const Json &item : items) {
            if (!item.is_object())
                continue;
            const auto text = item.find("text");
            if (text == item.end() || !text->is_string())
                continue;
            const QString value = toQString(text->get_ref<const std::string &>());
            // Trimming serves the blank test only; the text is kept with its own spacing.
            if (!value.trimmed().isEmpty())
                section.texts.append(value);
        }
        if (!section.texts.isEmpty())
            sections.append(section);
    }
    return sections;
}

} // namespace

RecordingSummaryView recordingSummaryView(const std::optional<Json> &summary,
                                          const std::optional<QString> &errorText)
{
    RecordingSummaryView view;
    const std::optional<QString> status = summary ? statusOf(*summary) : std::nullopt;
    // An error outranks a ready summary. An absent status equals none of the strings compared here
    // and below.
    if (!errorText && status == QStringLiteral("ready")) {
        const auto content = summary->find("content");
        if (content != summary->end() && content->is_object())
            view.sections = sectionsOf(*content);
    }
    // A ready summary without a usable section goes on to the messages and, matching none of the
    // statuses there, ends as unavailable.
    if (!view.sections.isEmpty())
        return view;
    if (errorText)
        view.message = *errorText;
    else if (status == QStringLiteral("pending"))
        view.message = recording_summary_texts::kPending;
    else if (status == QStringLiteral("empty"))
        view.message = recording_summary_texts::kEmpty;
    else if (status == QStringLiteral("failed"))
        view.message = recording_summary_texts::kFailed;
    else
        view.message = recording_summary_texts::kUnavailable;
    return view;
}

// Rethrows the stored exception to choose a text by its type. `error` must hold an exception, as
// `std::rethrow_exception` does not accept a null pointer.
QString recordingSummaryErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GazebosStoreClearedException &) {
        return recording_summary_texts::kLoadFailed;
    } catch (const GazebosSessionInvalidException &) {
        return recording_texts::kSessionExpired;
    } catch (const GazebosApiException &failure) {
        if (failure.code() == QStringLiteral("recording_not_found"))
            return recording_texts::kNotFound;
        return recording_summary_texts::kLoadFailed;
    } catch (...) {
        return recording_summary_texts::kLoadFailed;
    }
}

bool recordingSummaryPending(const std::optional<Json> &summary)
{
    return summary && statusOf(*summary) == QStringLiteral("pending");
}

RecordingSummaryModel::RecordingSummaryModel(GazeboStore &store, QString gazeboId,
                                             QString sessionId, Clock &clock, QObject *parent)
    : QObject(parent), m_store(&store), m_gazeboId(std::move(gazeboId)),
      m_sessionId(std::move(sessionId)), m_clock(clock)
{
    rebuild();
    // Subscribed before the first load, so an update that arrives while it runs starts a newer
    // load instead of being missed.
    m_updates = store.recordingSummaryUpdates(m_gazeboId, m_sessionId, this, [this] { refresh(); });
    refresh();
}

RecordingSummaryModel::~RecordingSummaryModel()
{
    dispose();
}

QVariantList RecordingSummaryModel::sectionsValue() const
{
    QVariantList out;
    for (const RecordingSummarySection &section : m_view.sections)
        out.append(QVariantMap{{QStringLiteral("heading"), section.heading},
                               {QStringLiteral("texts"), section.texts}});
    return out;
}

void RecordingSummaryModel::refresh()
{
    if (!m_disposed)
        spawn(load(), "load a recording summary");
}

QCoro::Task<> RecordingSummaryModel::load()
{
    if (m_disposed || !m_store)
        co_return;
    // Unlike a guard that refuses a second load, this lets the newest one win: if loads 1 and 2
    // overlap, load 1 finds the number at 2 and drops its answer.
    const quint64 generation = ++m_generation;
    // This load replaces the scheduled one, so a waiting timer must not start another.
    m_reload.cancel();
    m_loading = true;
    // `m_summary` is kept during the wait, so sections already shown stay visible while a reload
    // runs.
    m_error.reset();
    rebuild();
    QPointer self(this);
    std::optional<Json> summary;
    std::exception_ptr failure;
    try {
        summary = co_await m_store->recordingSummary(m_gazeboId, m_sessionId);
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` is tested first because the other two conditions read members.
    if (!self || m_disposed || m_generation != generation)
        co_return;
    if (failure) {
        // After a failure the earlier summary is dropped, and no reload is scheduled from here; a
        // store update or an outside `refresh` can still start one.
        m_summary.reset();
        m_error = recordingSummaryErrorText(failure);
    } else {
        m_summary = std::move(summary);
        // Each pending answer schedules one more load, so the repetition ends with the first
        // answer that is no longer pending.
        if (recordingSummaryPending(m_summary))
            m_reload = m_clock.singleShot(kPendingReload, this, [this] { refresh(); });
    }
    m_loading = false;
    rebuild();
}

void RecordingSummaryModel::rebuild()
{
    // The view is always derived afresh from `m_summary` and `m_error`, so change those and call
    // this rather than editing `m_view`.
    m_view = recordingSummaryView(m_summary, m_error);
    emit changed();
}

void RecordingSummaryModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // A load still waiting now fails its check on return, and the timer and the store connection
    // are cut so that neither starts a new one.
    ++m_generation;
    m_reload.cancel();
    QObject::disconnect(m_updates);
}

} // namespace quillora

#include "moc_recording_summary_model.cpp"
