#pragma once
// What a test expects to fail: the format failure of a record reader, or the failure of a task.

#include "core/json/json.h"
#include "event_loop.h"

#include <QString>

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <typeindex>

namespace quillora::test {

// The FormatException text of `read`, or "<accepted>" when it raised none.
template<typename Read>
QString formatFailureOf(Read read)
{
    try {
        read();
    } catch (const FormatException &e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

// The failure of `task` as E, its dynamic type in `*type` when given; a test failure when the
// task ends otherwise.
template<typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task, std::type_index *type = nullptr)
{
    try {
        test::waitFor(std::move(task));
    } catch (const E &error) {
        if (type)
            *type = std::type_index(typeid(error));
        return error;
    } catch (const std::exception &error) {
        ADD_FAILURE() << "unexpected failure: " << error.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "no failure";
    return std::nullopt;
}

} // namespace quillora::test
