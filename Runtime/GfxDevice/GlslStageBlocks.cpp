#include "Runtime/GfxDevice/GlslStageBlocks.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"

namespace
{
constexpr std::string_view kEndMarker = "#endif";
// "#endif" and the one character after it, normally its line end.
constexpr size_t kEndSkip = 7;

bool IsBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// The "#endif" that closes a block whose text starts at from; npos when the
// block is unterminated. Every "#if..." inside opens one more level.
size_t FindBlockEnd(std::string_view text, size_t from)
{
    int depth = 1;
    size_t position = from;
    for (;;)
    {
        const size_t end = text.find(kEndMarker, position);
        if (end == std::string_view::npos)
            return std::string_view::npos;
        const size_t opener = text.find("#if", position);
        if (opener == std::string_view::npos || end < opener)
        {
            if (--depth == 0)
                return end;
            position = end + 1;
        }
        else
        {
            ++depth;
            position = opener + 1;
        }
    }
}

void AppendRange(EngineString& target, std::string_view text, size_t from, size_t to)
{
    if (to > from)
        target.append(text.data() + from, to - from);
}
} // namespace

EngineString& ExtractDefineBlocks(EngineString& body, const char* name, const EngineString& source,
                                  EngineString* remainder)
{
    body.clear();
    if (remainder != nullptr)
        remainder->clear();
    const std::string_view text(source.c_str(), source.size());
    EngineString marker("#ifdef ");
    marker.append(name);
    const std::string_view markerText(marker.c_str(), marker.size());

    bool cutAny = false;
    size_t lastEnd = 0;
    size_t from = 0;
    for (;;)
    {
        const size_t start = text.find(markerText, from);
        if (start == std::string_view::npos)
            break;
        const size_t contents = start + markerText.size();
        // A longer word that begins with the name opens no block.
        if (contents >= text.size() || !IsBlank(text[contents]))
        {
            from = contents;
            continue;
        }
        const size_t end = FindBlockEnd(text, contents);
        if (end == std::string_view::npos)
            break;
        AppendRange(body, text, contents, end);
        if (remainder != nullptr)
            AppendRange(*remainder, text, cutAny ? lastEnd + kEndSkip : 0, start);
        cutAny = true;
        lastEnd = end;
        from = end + 1;
    }
    if (remainder == nullptr)
        return body;
    if (!cutAny)
        *remainder = source;
    else if (lastEnd + kEndSkip < text.size())
        AppendRange(*remainder, text, lastEnd + kEndSkip, text.size());
    return body;
}

bool ParseStructArrayMemberName(const char* name, EngineString& structName, EngineString& memberName, int32_t& index,
                                EngineString& error)
{
    const char* close = std::strstr(name, "].");
    if (close == nullptr)
        return false;
    if (std::strstr(close + 1, "].") != nullptr)
    {
        error = PrintfToString("struct parameter '%s' has nested arrays", name);
        return true;
    }
    const char* open = std::strchr(name, '[');
    // A "]." with no "[" before it names no element: the same error as an
    // index that cannot be read.
    if (open == nullptr || open > close)
    {
        error = PrintfToString("array index of struct parameter '%s' cannot be recognized", name);
        index = 0;
        return true;
    }
    const EngineString indexText(open + 1, static_cast<size_t>(close - open - 1));
    const long value = std::strtol(indexText.c_str(), nullptr, 10);
    if (value == 0 && indexText != "0")
    {
        error = PrintfToString("array index of struct parameter '%s' cannot be recognized", name);
        index = 0;
        return true;
    }
    index = static_cast<int32_t>(value);
    structName = EngineString(name, static_cast<size_t>(open - name), structName.GetMemoryLabel());
    memberName = EngineString(close + 2, std::strlen(close + 2), memberName.GetMemoryLabel());
    return true;
}
