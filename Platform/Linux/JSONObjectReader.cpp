#include "Platform/Linux/JSONObjectReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
class Cursor
{
public:
    Cursor(const char* text, size_t size) : m_Text(text), m_End(text + size) {}

    void SkipWhiteSpace()
    {
        while (m_Text < m_End && (*m_Text == ' ' || *m_Text == '\t' || *m_Text == '\n' || *m_Text == '\r'))
            ++m_Text;
    }
    bool AtEnd() const { return m_Text == m_End; }
    char Peek() const { return m_Text < m_End ? *m_Text : '\0'; }
    bool Take(char c)
    {
        if (m_Text < m_End && *m_Text == c)
        {
            ++m_Text;
            return true;
        }
        return false;
    }
    bool TakeWord(const char* word)
    {
        const size_t length = std::strlen(word);
        if (static_cast<size_t>(m_End - m_Text) < length || std::memcmp(m_Text, word, length) != 0)
            return false;
        m_Text += length;
        return true;
    }

    // The text between the quotes, escapes resolved, into out (which may be null).
    bool ReadString(EngineString* out)
    {
        if (!Take('"'))
            return false;
        while (m_Text < m_End)
        {
            const unsigned char c = static_cast<unsigned char>(*m_Text++);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
            {
                if (out != nullptr)
                    out->push_back(static_cast<char>(c));
                continue;
            }
            if (m_Text == m_End)
                return false;
            const char escape = *m_Text++;
            char plain = 0;
            switch (escape)
            {
            case '"':
            case '\\':
            case '/':
                plain = escape;
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                uint32_t codePoint = 0;
                if (!ReadCodePoint(codePoint))
                    return false;
                if (out != nullptr)
                    AppendUTF8(*out, codePoint);
                continue;
            }
            default:
                return false;
            }
            if (out != nullptr)
                out->push_back(plain);
        }
        return false;
    }

    // A number as text: integers that fit 64 bits in decimal, the rest as "%f" prints them.
    bool ReadNumber(EngineString* out)
    {
        const char* start = m_Text;
        Take('-');
        if (Take('0'))
        {
        }
        else if (!TakeDigits())
            return false;
        bool integral = true;
        if (Take('.'))
        {
            integral = false;
            if (!TakeDigits())
                return false;
        }
        if (Take('e') || Take('E'))
        {
            integral = false;
            if (!Take('+'))
                Take('-');
            if (!TakeDigits())
                return false;
        }
        // strtoll and strtod need a terminated copy.
        EngineString copy(start, static_cast<size_t>(m_Text - start), kMemTempAlloc);
        if (out == nullptr)
            return true;
        // "%f" of the largest double takes 317 characters.
        char printed[512];
        if (integral)
        {
            errno = 0;
            const long long value = std::strtoll(copy.c_str(), nullptr, 10);
            if (errno == 0)
            {
                std::snprintf(printed, sizeof printed, "%lld", value);
                out->append(printed, std::strlen(printed));
                return true;
            }
        }
        const double real = std::strtod(copy.c_str(), nullptr);
        std::snprintf(printed, sizeof printed, "%f", real);
        out->append(printed, std::strlen(printed));
        return true;
    }

    // One value; its text into out when it is a string, a bool or a number.
    bool ReadValue(EngineString* out, int32_t depth)
    {
        if (depth > JSONObjectReader::kMaxDepth)
            return false;
        SkipWhiteSpace();
        switch (Peek())
        {
        case '"':
            return ReadString(out);
        case '{':
            return SkipObject(depth);
        case '[':
            return SkipArray(depth);
        case 't':
            if (!TakeWord("true"))
                return false;
            if (out != nullptr)
                *out = "true";
            return true;
        case 'f':
            if (!TakeWord("false"))
                return false;
            if (out != nullptr)
                *out = "false";
            return true;
        case 'n':
            return TakeWord("null");
        default:
            return ReadNumber(out);
        }
    }

private:
    bool TakeDigits()
    {
        const char* start = m_Text;
        while (m_Text < m_End && *m_Text >= '0' && *m_Text <= '9')
            ++m_Text;
        return m_Text != start;
    }

    bool ReadHex4(uint32_t& value)
    {
        if (m_End - m_Text < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = *m_Text++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // After "\u": one unit, or a surrogate pair; a lone surrogate becomes U+FFFD.
    bool ReadCodePoint(uint32_t& codePoint)
    {
        if (!ReadHex4(codePoint))
            return false;
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            codePoint = 0xFFFD;
        else if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
        {
            const char* back = m_Text;
            uint32_t low = 0;
            if (TakeWord("\\u") && ReadHex4(low) && low >= 0xDC00 && low <= 0xDFFF)
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            else
            {
                m_Text = back;
                codePoint = 0xFFFD;
            }
        }
        return true;
    }

    static void AppendUTF8(EngineString& out, uint32_t codePoint)
    {
        char bytes[4];
        size_t length = 0;
        if (codePoint < 0x80)
            bytes[length++] = static_cast<char>(codePoint);
        else if (codePoint < 0x800)
        {
            bytes[length++] = static_cast<char>(0xC0 | (codePoint >> 6));
            bytes[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else if (codePoint < 0x10000)
        {
            bytes[length++] = static_cast<char>(0xE0 | (codePoint >> 12));
            bytes[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else
        {
            bytes[length++] = static_cast<char>(0xF0 | (codePoint >> 18));
            bytes[length++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        out.append(bytes, length);
    }

    bool SkipObject(int32_t depth)
    {
        Take('{');
        SkipWhiteSpace();
        if (Take('}'))
            return true;
        for (;;)
        {
            SkipWhiteSpace();
            if (!ReadString(nullptr))
                return false;
            SkipWhiteSpace();
            if (!Take(':') || !ReadValue(nullptr, depth + 1))
                return false;
            SkipWhiteSpace();
            if (Take('}'))
                return true;
            if (!Take(','))
                return false;
        }
    }

    bool SkipArray(int32_t depth)
    {
        Take('[');
        SkipWhiteSpace();
        if (Take(']'))
            return true;
        for (;;)
        {
            if (!ReadValue(nullptr, depth + 1))
                return false;
            SkipWhiteSpace();
            if (Take(']'))
                return true;
            if (!Take(','))
                return false;
        }
    }

    const char* m_Text;
    const char* m_End;
};
} // namespace

bool JSONObjectReader::Parse(const char* text, size_t size)
{
    m_Members.clear();
    if (text == nullptr)
        return false;
    Cursor cursor(text, size);
    cursor.SkipWhiteSpace();
    if (!cursor.Take('{'))
        return false;
    cursor.SkipWhiteSpace();
    bool closed = cursor.Take('}');
    while (!closed)
    {
        Member member;
        cursor.SkipWhiteSpace();
        if (!cursor.ReadString(&member.name))
            break;
        cursor.SkipWhiteSpace();
        if (!cursor.Take(':') || !cursor.ReadValue(&member.text, 1))
            break;
        m_Members.push_back(std::move(member));
        cursor.SkipWhiteSpace();
        if (cursor.Take('}'))
            closed = true;
        else if (!cursor.Take(','))
            break;
    }
    cursor.SkipWhiteSpace();
    if (!closed || !cursor.AtEnd())
    {
        m_Members.clear();
        return false;
    }
    return true;
}

bool JSONObjectReader::FindMemberText(const char* name, EngineString& text) const
{
    const size_t length = std::strlen(name);
    for (const Member& member : m_Members)
    {
        if (member.name.size() == length && std::memcmp(member.name.c_str(), name, length) == 0)
        {
            text = member.text;
            return true;
        }
    }
    return false;
}
