/*
 * Backs the picking of colleagues and bots. The constructor turns both lists into one candidate
 * vector, bots first, and the model shows a subset of it by position. A query change recomputes
 * those positions in refilter(), while toggle() changes only the picked set, which the model reads
 * through a pointer. Since picks are held by id and apart from the shown rows, a search does not
 * lose them, and selectionValue() splits them into members and bots at the end.
 */
#include "features/chats/presentation/add_members_view_model.h"

#include "core/util/trim_unicode.h"
#include "features/users/presentation/user_row_view.h"

namespace quillora {

namespace {

const QString kBotsSection = QStringLiteral("Боты");
const QString kPeopleSection = QStringLiteral("Люди");

} // namespace

QVariantMap AddParticipantsSelection::toVariant() const
{
    return {{QStringLiteral("memberIds"), memberIds}, {QStringLiteral("botIds"), botIds}};
}

AddParticipantsSelection AddParticipantsSelection::fromVariant(const QVariant &value)
{
    // A value that is no map gives an empty selection, and a missing key gives an empty list for
    // its side.
    if (!value.canConvert<QVariantMap>())
        return {};
    const QVariantMap map = value.toMap();
    return {map.value(QStringLiteral("memberIds")).toStringList(),
            map.value(QStringLiteral("botIds")).toStringList()};
}

// --- the rows

int AddMembersCandidatesModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row reports no children of its own.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant AddMembersCandidatesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    // Two lookups: the row gives a position in m_shown, which gives the candidate. With shown
    // positions 2 and 5, row 1 is candidate 5. show() must therefore receive only positions inside
    // m_candidates.
    const Candidate &c = m_candidates.at(m_shown.at(index.row()));
    const bool picked = m_picked && m_picked->contains(c.id);
    switch (role) {
    case IdRole:
        return c.id;
    case BotRole:
        return c.bot;
    case TitleRole:
        return c.title;
    case SubtitleRole:
        return c.subtitle;
    case InitialsRole:
        return c.initials;
    case AvatarColorRole:
        return c.color;
    case PresenceRole:
        return c.presence;
    case PickedRole:
        return picked;
    case EnabledRole:
        // A picked row stays enabled at the limit so that it can be unpicked: with 100 picks the
        // other rows are disabled, with 99 they are not. This must agree with
        // AddMembersViewModel::isEnabled.
        return picked || !m_picked || int(m_picked->size()) < kAddMembersPickLimit;
    case SectionRole:
        return c.bot ? kBotsSection : kPeopleSection;
    default:
        return {};
    }
}

QHash<int, QByteArray> AddMembersCandidatesModel::roleNames() const
{
    return {{IdRole, "candidateId"}, {BotRole, "bot"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {InitialsRole, "initials"},
            {AvatarColorRole, "avatarColor"}, {PresenceRole, "presence"}, {PickedRole, "picked"},
            {EnabledRole, "rowEnabled"}, {SectionRole, "section"}};
}

void AddMembersCandidatesModel::setCandidates(std::vector<Candidate> candidates)
{
    beginResetModel();
    m_candidates = std::move(candidates);
    // The old positions refer to the replaced vector, so they go within the same reset. The model
    // has no rows until show() is called.
    m_shown.clear();
    endResetModel();
}

void AddMembersCandidatesModel::show(std::vector<int> shown)
{
    // An equal list needs no reset, so typing that does not alter the matches leaves the view
    // where it is.
    if (shown == m_shown)
        return;
    // A new query shows another list: the view starts again from its top.
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

void AddMembersCandidatesModel::refreshFlags(const OrderedSet<QString> *picked)
{
    // Only the pointer is kept, so the set must outlive its use here, and each later change to it
    // needs another call for the rows to repaint.
    m_picked = picked;
    if (!m_shown.empty())
        emit dataChanged(index(0), index(int(m_shown.size()) - 1), {PickedRole, EnabledRole});
}

// --- the dialog

AddMembersViewModel::AddMembersViewModel(std::vector<WorkspaceUser> colleagues,
                                         std::vector<BotRecord> bots, bool mayAddColleagues,
                                         QObject *guestPanel, QObject *parent)
    : QObject(parent), m_colleagues(std::move(colleagues)), m_bots(std::move(bots)),
      m_mayAddColleagues(mayAddColleagues), m_guestPanel(guestPanel),
      m_guests(!mayAddColleagues), m_model(new AddMembersCandidatesModel(this))
{
    // The panel is owned by this object from here on and is deleted with it.
    if (guestPanel)
        guestPanel->setParent(this);
    std::vector<AddMembersCandidatesModel::Candidate> candidates;
    candidates.reserve(m_bots.size() + m_colleagues.size());
    for (const BotRecord &bot : m_bots) {
        m_botIds.insert(bot.id);
        m_labels.insert(bot.id, bot.name);
        candidates.push_back({bot.id, true, bot.name, bot.name.toLower(),
                              QString::number(bot.scopes.size()) + QStringLiteral(" разрешений"),
                              {}, {}, {}});
    }
    for (const WorkspaceUser &user : m_colleagues) {
        const QString title = user.title();
        // An id already taken by a bot keeps the bot's name, in line with selectionValue(), which
        // files such an id under bots.
        if (!m_labels.contains(user.id))
            m_labels.insert(user.id, title);
        const UserRowView view(user);
        candidates.push_back({user.id, false, title, title.toLower(), {}, view.initials(),
                              view.avatarColor(), toName(user.presence)});
    }
    m_model->setCandidates(std::move(candidates));
    // Nothing is shown yet, so this call only hands over the set; refilter() then fills the rows,
    // which can already read their flags.
    m_model->refreshFlags(&m_picked);
    refilter();
}

void AddMembersViewModel::refilter()
{
    // Titles were lower-cased once in the constructor, so only the query is prepared here: " АН "
    // becomes "ан" and matches "Иван". A blank query shows all candidates.
    const QString q = trimUnicode(m_query).toLower();
    const auto &all = m_model->candidates();
    std::vector<int> shown;
    shown.reserve(all.size());
    for (int i = 0; i < int(all.size()); ++i) {
        if (q.isEmpty() || all[i].lowerTitle.contains(q))
            shown.push_back(i);
    }
    m_model->show(std::move(shown));
}

void AddMembersViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    // The text is stored as typed, spaces included; trimming happens only for the match.
    m_query = query;
    refilter();
    emit changed();
}

void AddMembersViewModel::setGuests(bool guests)
{
    // Without both sources the side is fixed.
    if (!bothSources() || guests == m_guests)
        return;
    // Only the side changes; the query and the picks are kept.
    m_guests = guests;
    emit changed();
}

QStringList AddMembersViewModel::shownIds() const
{
    QStringList ids;
    for (int i : m_model->shown())
        ids << m_model->candidates().at(i).id;
    return ids;
}

bool AddMembersViewModel::isEnabled(const QString &id) const
{
    return m_picked.contains(id) || int(m_picked.size()) < kAddMembersPickLimit;
}

void AddMembersViewModel::toggle(const QString &id)
{
    // Ids that are not candidates are ignored, and at the limit only the removal of a pick gets
    // through.
    if (!m_labels.contains(id) || !isEnabled(id))
        return;
    // remove() tells whether the id was picked, so one call both tests and unpicks it.
    if (!m_picked.remove(id))
        m_picked.insert(id);
    m_model->refreshFlags(&m_picked);
    emit changed();
}

QString AddMembersViewModel::pickedLabel(const QString &id) const
{
    // An id without a label is shown as itself.
    return m_labels.value(id, id);
}

QVariantList AddMembersViewModel::chips() const
{
    QVariantList list;
    for (const QString &id : m_picked)
        list.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("label"), pickedLabel(id)}});
    return list;
}

QString AddMembersViewModel::pickedText() const
{
    return QStringLiteral("Выбрано: ") + QString::number(m_picked.size());
}

AddParticipantsSelection AddMembersViewModel::selectionValue() const
{
    AddParticipantsSelection selection;
    // Each list keeps the picking order: picks u1, b1, u2, with b1 a bot, give members u1, u2 and
    // bots b1.
    for (const QString &id : m_picked) {
        if (m_botIds.contains(id))
            selection.botIds << id;
        else
            selection.memberIds << id;
    }
    return selection;
}

QVariantMap AddMembersViewModel::selection() const
{
    return selectionValue().toVariant();
}

} // namespace quillora

#include "moc_add_members_view_model.cpp"
