/*
 * Loads one message's receipt summary from the timeline store and turns it into texts and rows for
 * the sheet. start() connects to the store and begins the first load; onTimeline then compares the
 * store's receipts version with the last one loaded and, after a pause, calls load() again. The
 * getters derive everything from m_summary, m_error and m_loading on each read, so each change to
 * these is followed by `changed`.
 */
#include "features/conversation/presentation/actions/receipt_sheet_model.h"

#include "core/async/spawn.h"
#include "features/messages/data/messages_api_exception.h"
#include "features/messages/data/timeline_store.h"

#include <QVariantMap>

#include <chrono>

namespace quillora {

namespace {

constexpr std::chrono::milliseconds kReloadPause{700};

QString outOf(qint64 count, qint64 eligible)
{
    return QStringLiteral("%1 из %2").arg(count).arg(eligible);
}

} // namespace

ReceiptSheetModel::ReceiptSheetModel(QString messageId, TimelineStore &timeline, Clock &clock,
                                     UserOf userOf, QObject *parent)
    : QObject(parent), m_messageId(std::move(messageId)), m_timeline(&timeline), m_clock(clock),
      m_userOf(std::move(userOf))
{
}

ReceiptSheetModel::~ReceiptSheetModel()
{
    dispose();
}

// The version is noted before connecting, so a store change that leaves the receipts alone does
// not schedule a reload. After dispose() this does nothing.
void ReceiptSheetModel::start()
{
    if (m_disposed || !m_timeline)
        return;
    m_seenVersion = m_timeline->receiptsVersion();
    m_listener += connect(m_timeline, &TimelineStore::changed, this, &ReceiptSheetModel::onTimeline);
    spawn(load(), "receipt sheet load");
}

// The flag is never reset, so a disposed model cannot be started again.
void ReceiptSheetModel::dispose()
{
    m_disposed = true;
    m_pause.cancel();
    m_listener.clear();
}

QCoro::Task<> ReceiptSheetModel::load()
{
    // The model can be destroyed while the request is pending. After the wait `self` must be
    // tested before m_disposed, because reading a member of a destroyed model is undefined.
    QPointer<ReceiptSheetModel> self(this);
    QPointer<TimelineStore> timeline = m_timeline;
    if (m_disposed || !timeline)
        co_return;
    // Read before the request, not after the answer. If the store goes from 4 to 5 meanwhile,
    // m_seenVersion becomes 4, so the next change still counts as unseen and the newer receipts
    // are not missed.
    const int version = timeline->receiptsVersion();
    m_loading = true;
    // Clears the danger line for the length of the new attempt; a summary already shown stays in
    // place.
    m_error.reset();
    ++m_loads;
    emit changed();
    try {
        ReceiptSummary summary = co_await timeline->receiptSummaryFor(m_messageId);
        if (!self || m_disposed)
            co_return;
        m_summary = std::move(summary);
        m_seenVersion = version;
        m_loading = false;
        emit changed();
    } catch (const MessagesApiException &error) {
        if (!self || m_disposed)
            co_return;
        // A shown summary stays; the seen version stays behind, so the next change reloads.
        m_error = error.message();
        m_loading = false;
        emit changed();
    }
}

void ReceiptSheetModel::onTimeline()
{
    if (m_disposed || !m_timeline || m_timeline->receiptsVersion() == m_seenVersion)
        return;
    // Each call starts the pause afresh: changes at 0, 300 and 600 ms lead to one load at 1300 ms.
    // While the version is still unseen, a store change of another kind restarts it too.
    m_pause.cancel();
    QPointer<ReceiptSheetModel> self(this);
    m_pause = m_clock.singleShot(kReloadPause, this, [self] {
        if (self && !self->m_disposed)
            spawn(self->load(), "receipt sheet reload");
    });
}

// The summary is tested first, so neither a reload nor its failure takes the shown content away.
// Before start() the state is "loading", as m_loading begins true.
QString ReceiptSheetModel::state() const
{
    if (m_summary)
        return m_summary->isAggregate() ? QStringLiteral("aggregate") : QStringLiteral("details");
    return m_loading ? QStringLiteral("loading") : QStringLiteral("error");
}

QString ReceiptSheetModel::errorText() const
{
    if (m_error)
        return *m_error;
    if (!m_summary && !m_loading)
        return QStringLiteral("Не удалось узнать, кто получил");
    return {};
}

QVariantList ReceiptSheetModel::lines() const
{
    if (!m_summary || !m_summary->isAggregate())
        return {};
    const ReceiptSummary &s = *m_summary;
    return {QVariantMap{{QStringLiteral("label"), QStringLiteral("Доставлено")},
                        {QStringLiteral("value"), outOf(s.deliveredCount, s.eligibleCount)},
                        {QStringLiteral("read"), false}},
            QVariantMap{{QStringLiteral("label"), QStringLiteral("Прочитано")},
                        {QStringLiteral("value"), outOf(s.readCount, s.eligibleCount)},
                        {QStringLiteral("read"), true}}};
}

QList<ReceiptSheetModel::Section> ReceiptSheetModel::sectioned(const QList<ReceiptDetail> &details)
{
    Section read{QStringLiteral("Прочитали"), {}};
    Section delivered{QStringLiteral("Получили"), {}};
    Section unseen{QStringLiteral("Ещё не видели"), {}};
    // Read wins over delivered, so a person with both flags is listed once, under the readers.
    // Details of read and delivered, delivered only, and neither give three sections of one person
    // each.
    for (const ReceiptDetail &detail : details)
        (detail.read ? read : detail.delivered ? delivered : unseen).people.append(detail);
    QList<Section> sections;
    for (Section *section : {&read, &delivered, &unseen})
        if (!section->people.isEmpty())
            sections.append(std::move(*section));
    return sections;
}

QVariantList ReceiptSheetModel::sections() const
{
    if (!m_summary || !m_summary->details)
        return {};
    QVariantList out;
    for (const Section &section : sectioned(*m_summary->details)) {
        QVariantList people;
        for (const ReceiptDetail &detail : section.people) {
            // Names are looked up on each read and not stored with the summary. Without a lookup
            // function or a known user the row falls back to a general word, so the count in the
            // heading still matches the rows.
            const std::optional<WorkspaceUser> user =
                m_userOf ? m_userOf(detail.userId) : std::nullopt;
            people.append(QVariantMap{
                {QStringLiteral("name"), user ? user->title() : QStringLiteral("Участник")},
                {QStringLiteral("state"), detail.read        ? QStringLiteral("Прочитано")
                                          : detail.delivered ? QStringLiteral("Доставлено")
                                                             : QStringLiteral("Отправлено")},
                {QStringLiteral("read"), detail.read}});
        }
        out.append(QVariantMap{
            {QStringLiteral("heading"),
             QStringLiteral("%1 — %2").arg(section.label).arg(section.people.size())},
            {QStringLiteral("people"), people}});
    }
    return out;
}

QUrl ReceiptSheetModel::source()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/conversation/presentation/ReceiptSheet.qml"));
}

} // namespace quillora

#include "moc_receipt_sheet_model.cpp"
