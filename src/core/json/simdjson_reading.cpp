#include "core/json/simdjson_reading.h"

#include <simdjson.h>

#include <algorithm>
#include <memory>

namespace quillora {

namespace {
constexpr std::size_t kKeptWriterBytes = 64 * 1024;
} // namespace

Json jsonFromElement(const simdjson::dom::element &element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::ARRAY: {
        const simdjson::dom::array items = element.get_array().value_unsafe();
        Json array = Json::array();
        auto &values = array.get_ref<Json::array_t &>();
        values.reserve(items.size());
        for (const simdjson::dom::element item : items)
            values.push_back(jsonFromElement(item));
        return array;
    }
    case Type::OBJECT: {
        const simdjson::dom::object fields = element.get_object().value_unsafe();
        Json object = Json::object();
        auto &members = object.get_ref<Json::object_t &>();
        members.reserve(fields.size());
        for (const simdjson::dom::key_value_pair field : fields) {
            // A repeated key keeps its first place and takes the last value, as the parser's
            // tree does.
            auto held = std::find_if(members.begin(), members.end(), [&](const auto &member) {
                return member.first == field.key;
            });
            if (held != members.end())
                held->second = jsonFromElement(field.value);
            else
                members.emplace_back(std::string(field.key), jsonFromElement(field.value));
        }
        return object;
    }
    case Type::INT64: {
        const std::int64_t value = element.get_int64().value_unsafe();
        return value >= 0 ? Json(static_cast<std::uint64_t>(value)) : Json(value);
    }
    case Type::UINT64:
        return Json(element.get_uint64().value_unsafe());
    case Type::DOUBLE:
        return Json(element.get_double().value_unsafe());
    case Type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        return Json(std::string(text));
    }
    case Type::BOOL:
        return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

std::string compactTextOf(const simdjson::dom::element &element)
{
    // One writer per thread, kept for its buffer: a page writes a text per message, and growing
    // a fresh buffer for each cost more than the writing.
    thread_local auto writer = std::make_unique<simdjson::internal::string_builder<>>();
    writer->clear();
    writer->append(element);
    std::string text(writer->str());
    // A rare large element does not keep its buffer for the thread's life.
    if (text.size() > kKeptWriterBytes)
        writer = std::make_unique<simdjson::internal::string_builder<>>();
    return text;
}

bool mayHoldNegativeZero(std::string_view text)
{
    // Only numbers count: strings are stepped over (identifiers like "user-0" are common, and
    // one of them used to send every page down the slow road).
    std::size_t at = 0;
    while ((at = text.find_first_of("\"-", at)) != std::string_view::npos) {
        if (text[at] == '"') {
            // To the closing quote, stepping over escaped characters.
            for (++at; (at = text.find_first_of("\"\\", at)) != std::string_view::npos;
                 at += 2) {
                if (text[at] == '"')
                    break;
            }
            if (at == std::string_view::npos)
                return false; // an unterminated string: simdjson refuses the text anyway
            ++at;
            continue;
        }
        const std::size_t next = at + 2;
        if (next <= text.size() && text[at + 1] == '0') {
            if (next == text.size())
                return true;
            const char c = text[next];
            if (!(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E')
                return true;
        }
        ++at;
    }
    return false;
}

} // namespace quillora
