/*
 * Converts text between UTF-16 and UTF-8 and tests prefixes without regard to ASCII case. A
 * conversion first asks Windows for the length it needs, then fills a string of just that size;
 * the two public prefix tests share one template for wide and narrow text.
 */
#include "text_conversion.h"

#include <windows.h>

namespace quillora::host {

namespace {

template <typename Char>
Char foldAscii(Char c)
{
    // 'Q' becomes 'q'; digits and letters such as 'É' come back unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
bool startsWith(std::basic_string_view<Char> text, std::basic_string_view<Char> prefix)
{
    // Keeps the loop below from reading past the end of the text; an empty prefix matches
    // everything.
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (foldAscii(text[i]) != foldAscii(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

std::string ToUtf8(std::wstring_view text)
{
    // Windows rejects a length of zero, so empty input is answered here.
    if (text.empty())
        return {};
    // The length is passed explicitly, so the view needs no terminating zero and none is counted.
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring ToWide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          out.data(), size);
    return out;
}

bool StartsWithIgnoringAsciiCase(std::wstring_view text, std::wstring_view prefix)
{
    return startsWith(text, prefix);
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return startsWith(text, prefix);
}

} // namespace quillora::host
