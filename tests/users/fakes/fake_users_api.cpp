/*
 * Logs each users or profile call with its arguments, then returns the next answer from that
 * call's script. Logging comes first, so a call that its script makes fail is in the log too.
 */
#include "fake_users_api.h"

namespace quillora::test {

namespace {

// Keeps three cases apart: an unset edit adds no key, an edit set to none adds null, and an edit
// set to a text adds that text.
void addEdit(Json &args, const char *key, const ProfileEdit<QString> &edit)
{
    if (edit.isSet())
        args[key] = callArg(edit.value());
}

} // namespace

QCoro::Task<WorkspaceUserPage> FakeUsersApi::list(QString token, std::optional<QString> query,
                                                  std::optional<QString> cursor)
{
    log.record("list", Json{{"token", callArg(token)}, {"query", callArg(query)},
                            {"cursor", callArg(cursor)}});
    return onList.next();
}

QCoro::Task<std::optional<WorkspaceUser>> FakeUsersApi::byId(QString token, QString id)
{
    log.record("byId", Json{{"token", callArg(token)}, {"id", callArg(id)}});
    return onById.next();
}

QCoro::Task<WorkspaceUser> FakeProfileApi::read(QString token)
{
    log.record("read", Json{{"token", callArg(token)}});
    return onRead.next();
}

QCoro::Task<WorkspaceUser> FakeProfileApi::update(QString token, qint64 expectedVersion,
                                                  std::optional<QString> firstName,
                                                  ProfileEdit<QString> lastName,
                                                  ProfileEdit<QString> jobTitle,
                                                  ProfileEdit<QString> about,
                                                  ProfileEdit<QString> avatarAttachmentId)
{
    Json args{{"token", callArg(token)}, {"expectedVersion", expectedVersion}};
    // The first name has no "cleared" form: it is either absent from the log or a text.
    if (firstName)
        args["firstName"] = callArg(*firstName);
    addEdit(args, "lastName", lastName);
    addEdit(args, "jobTitle", jobTitle);
    addEdit(args, "about", about);
    addEdit(args, "avatarAttachmentId", avatarAttachmentId);
    log.record("update", std::move(args));
    return onUpdate.next();
}

} // namespace quillora::test
