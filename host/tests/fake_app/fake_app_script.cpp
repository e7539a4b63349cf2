/*
 * Turns the script text of an end-to-end run into the list of calls the fake application will
 * make. The text is cut at semicolons into steps and each step at spaces into four words, which
 * become a trigger, a channel, a method and a typed argument. A step that does not fit is dropped
 * without a message and the rest stay in order, so a misspelt step shows only as a missing call.
 */
#include "fake_app_script.h"

#include <sstream>

namespace quillora::fake_app {

namespace {

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) {
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

// Leaves `value` untouched when it returns false. In a map entry only the first '=' separates, so
// "map:a=b=c" gives key "a" with text "b=c".
bool parseArgument(const std::string &text, codec::Value &value)
{
    if (text == "-") {
        value = codec::Value();
    } else if (text == "true" || text == "false") {
        value = codec::Value(text == "true");
    } else if (text.rfind("int:", 0) == 0) {
        value = codec::Value(static_cast<std::int32_t>(std::stol(text.substr(4))));
    } else if (text.rfind("str:", 0) == 0) {
        value = codec::Value(text.substr(4));
    } else if (text.rfind("map:", 0) == 0) {
        codec::Map map;
        for (const std::string &entry : split(text.substr(4), ',')) {
            const std::size_t equals = entry.find('=');
            if (equals == std::string::npos)
                return false;
            map.emplace_back(codec::Value(entry.substr(0, equals)), codec::Value(entry.substr(equals + 1)));
        }
        value = codec::Value(std::move(map));
    } else {
        return false;
    }
    return true;
}

} // namespace

std::vector<ScriptStep> parseScript(const std::string &text)
{
    std::vector<ScriptStep> steps;
    for (const std::string &line : split(text, ';')) {
        const std::vector<std::string> words = split(line, ' ');
        // Spaces separate the words, so an argument cannot contain one: "frame ch m str:a b" has
        // five words and is skipped.
        if (words.size() != 4)
            continue;
        ScriptStep step;
        if (words[0] == "frame")
            step.afterFrame = true;
        else if (words[0].rfind("after:", 0) == 0)
            step.trigger = words[0].substr(6);
        else
            continue;
        step.channel = words[1];
        step.method = words[2];
        if (!parseArgument(words[3], step.argument))
            continue;
        steps.push_back(std::move(step));
    }
    return steps;
}

} // namespace quillora::fake_app
