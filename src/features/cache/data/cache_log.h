#pragma once
// The logging category of the cache: "quillora.cache".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCache)
