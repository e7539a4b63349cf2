/*
 * Makes a person type a workspace's name before it is deleted, and builds the texts of that
 * question. ask() opens the QML dialog with the name, the member count and the grace days, and
 * reduces its answer to yes or no. The form object holds these values plus the typed text and
 * derives the title, the paragraphs and the confirmation from them on each read, so one changed
 * signal renews them all.
 */
#include "features/workspace/presentation/workspace_delete_dialog.h"

#include "core/util/trim_unicode.h"
#include "ui/kit/overlays.h"

namespace quillora {

bool workspaceDeleteConfirmed(const QString &typed, const QString &name)
{
    return trimUnicode(typed).toLower() == trimUnicode(name).toLower();
}

QString workspaceDeleteFirstParagraph(std::optional<qint64> memberCount)
{
    if (!memberCount)
        return QStringLiteral("Пространство перестанет быть доступно всем, кто в нём состоит. "
                              "Их согласия не спрашивают.");
    const qint64 others = *memberCount - 1;
    if (others <= 0)
        return QStringLiteral("Пространство перестанет быть доступно. Кроме вас в нём никого нет.");
    const qint64 tens = others % 100;
    // The singular goes with numbers that end in 1, except 11: 21 others give 21 % 10 = 1 and the
    // singular, while 111 give tens = 11 and the plural.
    const bool one = others % 10 == 1 && !(tens >= 11 && tens <= 14);
    return QStringLiteral("Пространство перестанет быть доступно вам и ещё %1 %2. "
                          "Их согласия не спрашивают.")
        .arg(others)
        .arg(one ? QStringLiteral("участнику") : QStringLiteral("участникам"));
}

QString workspaceDeleteSecondParagraph(int graceDays)
{
    return QStringLiteral("Чаты, файлы и беседки сохранятся %1 дней — всё это время удаление "
                          "можно отменить. После — безвозвратно.")
        .arg(graceDays);
}

QUrl WorkspaceDeleteDialog::source()
{
    return QUrl(QStringLiteral(
        "qrc:/Quillora/features/workspace/presentation/WorkspaceDeleteDialog.qml"));
}

QCoro::Task<bool> WorkspaceDeleteDialog::ask(Overlays &overlays, std::optional<qint64> memberCount,
                                             QString name)
{
    ModalRequest request;
    request.source = source();
    // A missing count travels as 0, which firstParagraph() turns back into "unknown"; a count of 1
    // means the person is alone.
    request.properties = {
        {QStringLiteral("name"), name},
        {QStringLiteral("memberCount"), memberCount ? int(*memberCount) : 0},
        {QStringLiteral("graceDays"), kWorkspaceDeleteGraceDays},
    };
    const std::optional<QVariant> answer = co_await overlays.open(std::move(request));
    // The type is tested because toBool() would also convert other values, such as the number 1; a
    // dismissal or a non-bool answer counts as no.
    co_return answer && answer->typeId() == QMetaType::Bool && answer->toBool();
}

void WorkspaceDeleteForm::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

void WorkspaceDeleteForm::setMemberCount(int count)
{
    if (m_memberCount == count)
        return;
    m_memberCount = count;
    emit changed();
}

void WorkspaceDeleteForm::setGraceDays(int days)
{
    if (m_graceDays == days)
        return;
    m_graceDays = days;
    emit changed();
}

void WorkspaceDeleteForm::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit changed();
}

QString WorkspaceDeleteForm::title() const
{
    return QStringLiteral("Удалить «%1»?").arg(m_name);
}

QString WorkspaceDeleteForm::firstParagraph() const
{
    return workspaceDeleteFirstParagraph(m_memberCount >= 1 ? std::optional<qint64>(m_memberCount)
                                                            : std::nullopt);
}

} // namespace quillora

#include "moc_workspace_delete_dialog.cpp"
