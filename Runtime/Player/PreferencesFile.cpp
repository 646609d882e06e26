#include "Runtime/Player/PreferencesFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tinyxml.h>

#include "Runtime/Core/Base64.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/NumberText.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Files/FileUtilities.h"

namespace
{
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const char* TypeName(PrefType type)
{
    switch (type)
    {
    case kPrefInt:
        return "int";
    case kPrefFloat:
        return "float";
    case kPrefString:
        return "string";
    default:
        return nullptr;
    }
}

// The XML library's attribute encoding, byte by byte.
void AppendEncoded(std::string& out, const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&' && i + 2 < text.size() && text[i + 1] == '#' && text[i + 2] == 'x')
        {
            // A hexadecimal character reference is copied as it stands, up to its ";".
            while (i < text.size())
            {
                out.push_back(text[i]);
                if (text[i] == ';')
                    break;
                ++i;
            }
            continue;
        }
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (c < 32)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "&#x%02X;", c);
                out += escaped;
            }
            else
                out.push_back(static_cast<char>(c));
        }
    }
}

// The integer at the start of the text, 0 without one.
int AttributeInteger(const char* text)
{
    if (text == nullptr)
        return 0;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno != 0 || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}

// Stops at the first "=" or character outside the alphabet; a final group of
// two or three characters gives one or two bytes.
std::string DecodeBase64Strict(const char* text)
{
    std::string out;
    uint32_t group = 0;
    int collected = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        const char* found = std::strchr(kBase64Alphabet, *p);
        if (found == nullptr)
            break;
        group = (group << 6) | static_cast<uint32_t>(found - kBase64Alphabet);
        if (++collected == 4)
        {
            out.push_back(static_cast<char>(group >> 16));
            out.push_back(static_cast<char>(group >> 8));
            out.push_back(static_cast<char>(group));
            group = 0;
            collected = 0;
        }
    }
    if (collected == 2)
        out.push_back(static_cast<char>(group >> 4));
    else if (collected == 3)
    {
        out.push_back(static_cast<char>(group >> 10));
        out.push_back(static_cast<char>(group >> 2));
    }
    return out;
}

std::string EncodeBase64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const size_t written = Base64EncodeToBuffer(bytes.data(), bytes.size(), out.data(), 0, "", 0);
    out.resize(written);
    return out;
}

// What the writer's "%g" gives reads back: exponents, nan and inf included
// (locale-independent); anything else as a sign, digits and a fraction.
float ReadFloatText(const char* text)
{
    float value = 0.0f;
    const char* end = text + std::strlen(text);
    const std::from_chars_result result = std::from_chars(text, end, value);
    if (result.ec == std::errc() && result.ptr != text)
        return value;
    return StringToFloat(text);
}

bool ReadDocument(PreferenceMap& preferences, const TiXmlDocument& document)
{
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
        return true;
    const bool versioned = AttributeInteger(root->Attribute("version_major")) > 0 &&
                           AttributeInteger(root->Attribute("version_minor")) > 0;
    for (const TiXmlElement* pref = root->FirstChildElement(); pref != nullptr; pref = pref->NextSiblingElement())
    {
        if (std::strcmp(pref->Value(), "pref") != 0)
            continue;
        const char* name = pref->Attribute("name");
        const char* type = pref->Attribute("type");
        if (name == nullptr || type == nullptr)
            continue;
        const TiXmlNode* first = pref->FirstChild();
        const char* text = first != nullptr && first->ToText() != nullptr ? first->Value() : nullptr;
        if (text == nullptr)
            continue;
        PrefValue value;
        if (CompareNoCase(type, "int") == 0)
        {
            value.type = kPrefInt;
            value.intValue = static_cast<int32_t>(StringToInt(text));
        }
        else if (CompareNoCase(type, "float") == 0)
        {
            value.type = kPrefFloat;
            value.floatValue = ReadFloatText(text);
        }
        else if (CompareNoCase(type, "string") == 0)
        {
            value.type = kPrefString;
            value.stringValue = versioned ? DecodeBase64Strict(text) : std::string(text);
        }
        else
            continue;
        preferences[name] = value;
    }
    return true;
}
} // namespace

bool ReadPreferencesText(PreferenceMap& preferences, const char* text, size_t length)
{
    const std::string terminated(text, length);
    TiXmlDocument document;
    document.Parse(terminated.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error())
        return false;
    return ReadDocument(preferences, document);
}

std::string PreferencesToXmlText(const PreferenceMap& preferences)
{
    std::string out = "<orvix_prefs version_major=\"1\" version_minor=\"1\">\n";
    for (const auto& [key, value] : preferences)
    {
        const char* typeName = TypeName(value.type);
        if (typeName == nullptr)
            continue;
        out += "\t<pref name=\"";
        AppendEncoded(out, key);
        out += "\" type=\"";
        out += typeName;
        out += "\">";
        char number[32];
        if (value.type == kPrefInt)
        {
            std::snprintf(number, sizeof(number), "%d", value.intValue);
            out += number;
        }
        else if (value.type == kPrefFloat)
        {
            std::snprintf(number, sizeof(number), "%g", static_cast<double>(value.floatValue));
            out += number;
        }
        else
            out += EncodeBase64(value.stringValue);
        out += "</pref>\n";
    }
    out += "</orvix_prefs>";
    return out;
}

bool LoadPreferencesFile(PreferenceMap& preferences, const EngineString& path)
{
    EngineString text;
    if (!ReadFileToString(text, path))
        return false;
    return ReadPreferencesText(preferences, text.c_str(), text.size());
}

bool SavePreferencesFile(const PreferenceMap& preferences, const EngineString& path)
{
    const std::string text = PreferencesToXmlText(preferences);
    return WriteBytesToFile(text.data(), text.size(), path);
}

EngineString GetPreferenceString(const PreferenceMap& preferences, const EngineString& key,
                                 const EngineString& defaultValue)
{
    const auto found = preferences.find(std::string(key.c_str(), key.size()));
    if (found == preferences.end() || found->second.type != kPrefString)
        return defaultValue;
    return EngineString(found->second.stringValue.data(), found->second.stringValue.size(), kMemString);
}

PrefValue& PrefsTable::NewEntry(const std::string& key, PrefType type)
{
    PrefValue& entry = m_Entries[key];
    entry = PrefValue();
    entry.type = type;
    m_Dirty = true;
    return entry;
}

void PrefsTable::SetInt(const std::string& key, int32_t value)
{
    NewEntry(key, kPrefInt).intValue = value;
}

void PrefsTable::SetFloat(const std::string& key, float value)
{
    NewEntry(key, kPrefFloat).floatValue = value;
}

void PrefsTable::SetString(const std::string& key, const std::string& value)
{
    NewEntry(key, kPrefString).stringValue = value;
}

int32_t PrefsTable::GetInt(const std::string& key, int32_t defaultValue) const
{
    const auto found = m_Entries.find(key);
    return found != m_Entries.end() && found->second.type == kPrefInt ? found->second.intValue : defaultValue;
}

float PrefsTable::GetFloat(const std::string& key, float defaultValue) const
{
    const auto found = m_Entries.find(key);
    return found != m_Entries.end() && found->second.type == kPrefFloat ? found->second.floatValue : defaultValue;
}

std::string PrefsTable::GetString(const std::string& key, const std::string& defaultValue) const
{
    const auto found = m_Entries.find(key);
    return found != m_Entries.end() && found->second.type == kPrefString ? found->second.stringValue : defaultValue;
}

bool PrefsTable::HasKey(const std::string& key) const
{
    return m_Entries.count(key) != 0;
}

void PrefsTable::DeleteKey(const std::string& key)
{
    if (m_Entries.erase(key) != 0)
        m_Dirty = true;
}

void PrefsTable::DeleteAll()
{
    if (m_Entries.empty())
        return;
    m_Entries.clear();
    m_Dirty = true;
}

bool PrefsTable::WriteFile(const EngineString& path) const
{
    return SavePreferencesFile(m_Entries, path);
}

bool PrefsTable::ReadFile(const EngineString& path)
{
    return LoadPreferencesFile(m_Entries, path);
}

bool PrefsTable::ReadText(const char* text, size_t length)
{
    return ReadPreferencesText(m_Entries, text, length);
}

void PrefsTable::MergeUnder(const PrefsTable& other)
{
    for (const auto& [key, value] : other.m_Entries)
        m_Entries.emplace(key, value);
}
