#pragma once
// How the chats models hand optional values to QML: an absent text as "", an absent time
// as an invalid QDateTime.

#include "core/time/instant.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillora {

inline QVariant textValue(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

inline QVariant timeValue(const std::optional<Instant> &time)
{
    return time ? time->toDateTime() : QDateTime();
}

} // namespace quillora
