#pragma once
// What the account identity migration did in one workspace.

#include "core/util/enum_names.h"

#include <QString>

namespace quillora {

enum class OutboxIdentityMigrationOutcome {
    Nothing, // no other subject has partitions in the workspace
    Ambiguous, // two or more other subjects have
    Occupied, // the current subject already has operations in the workspace
    Unverified, // the other subject is not proven to be the same account: left untouched
    Migrated, // the other subject's partitions now belong to the current one
};
QUILLORA_ENUM_NAMES(OutboxIdentityMigrationOutcome,
                    {OutboxIdentityMigrationOutcome::Nothing, "nothing"},
                    {OutboxIdentityMigrationOutcome::Ambiguous, "ambiguous"},
                    {OutboxIdentityMigrationOutcome::Occupied, "occupied"},
                    {OutboxIdentityMigrationOutcome::Unverified, "unverified"},
                    {OutboxIdentityMigrationOutcome::Migrated, "migrated"});

struct OutboxIdentityMigrationResult {
    OutboxIdentityMigrationOutcome outcome = OutboxIdentityMigrationOutcome::Nothing;
    int operationCount = 0; // operations moved; 0 unless migrated

    bool operator==(const OutboxIdentityMigrationResult &) const = default;

    // "migrated(3)".
    QString toString() const
    {
        return toName(outcome) + QLatin1Char('(') + QString::number(operationCount)
            + QLatin1Char(')');
    }
};

} // namespace quillora
