#include "Runtime/Player/Language/SystemLanguage.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
struct LanguageEntry
{
    const char* name;
    const char* code;
    // The codes a locale may spell the language with: the hebrew and
    // indonesian ones have an older form, and serbian shares croatian's value.
    const char* localeCodes[2];
};

constexpr int kNamedLanguageCount = 42;

const LanguageEntry kLanguages[kNamedLanguageCount] = {
    {"Afrikaans", "af", {"af", nullptr}},
    {"Arabic", "ar", {"ar", nullptr}},
    {"Basque", "eu", {"eu", nullptr}},
    {"Belarusian", "be", {"be", nullptr}},
    {"Bulgarian", "bg", {"bg", nullptr}},
    {"Catalan", "ca", {"ca", nullptr}},
    {"Chinese", "zh", {"zh", nullptr}},
    {"Czech", "cs", {"cs", nullptr}},
    {"Danish", "da", {"da", nullptr}},
    {"Dutch", "nl", {"nl", nullptr}},
    {"English", "en", {"en", nullptr}},
    {"Estonian", "et", {"et", nullptr}},
    {"Faroese", "fo", {"fo", nullptr}},
    {"Finnish", "fi", {"fi", nullptr}},
    {"French", "fr", {"fr", nullptr}},
    {"German", "de", {"de", nullptr}},
    {"Greek", "el", {"el", nullptr}},
    {"Hebrew", "he", {"he", "iw"}},
    {"Hungarian", "hu", {"hu", nullptr}},
    {"Icelandic", "is", {"is", nullptr}},
    {"Indonesian", "id", {"id", "in"}},
    {"Italian", "it", {"it", nullptr}},
    {"Japanese", "ja", {"ja", nullptr}},
    {"Korean", "ko", {"ko", nullptr}},
    {"Latvian", "lv", {"lv", nullptr}},
    {"Lithuanian", "lt", {"lt", nullptr}},
    {"Norwegian", "no", {"no", nullptr}},
    {"Polish", "pl", {"pl", nullptr}},
    {"Portuguese", "pt", {"pt", nullptr}},
    {"Romanian", "ro", {"ro", nullptr}},
    {"Russian", "ru", {"ru", nullptr}},
    {"SerboCroatian", "hr", {"hr", "sr"}},
    {"Slovak", "sk", {"sk", nullptr}},
    {"Slovenian", "sl", {"sl", nullptr}},
    {"Spanish", "es", {"es", nullptr}},
    {"Swedish", "sv", {"sv", nullptr}},
    {"Thai", "th", {"th", nullptr}},
    {"Turkish", "tr", {"tr", nullptr}},
    {"Ukrainian", "uk", {"uk", nullptr}},
    {"Vietnamese", "vi", {"vi", nullptr}},
    {"ChineseSimplified", "zh-hans", {nullptr, nullptr}},
    {"ChineseTraditional", "zh-hant", {nullptr, nullptr}},
};

struct CodePrefix
{
    const char* prefix;
    SystemLanguage language;
};

// Tested before any Chinese form: these never contain "zh" at their start.
const CodePrefix kLeadingPrefixes[] = {
    {"af", SystemLanguage(0)}, {"ar", SystemLanguage(1)}, {"eu", SystemLanguage(2)},
    {"be", SystemLanguage(3)}, {"bg", SystemLanguage(4)}, {"ca", SystemLanguage(5)},
};

const CodePrefix kLaterPrefixes[] = {
    {"cs", SystemLanguage(7)},  {"da", SystemLanguage(8)},  {"nl", SystemLanguage(9)},  {"en", SystemLanguage(10)},
    {"et", SystemLanguage(11)}, {"fo", SystemLanguage(12)}, {"fi", SystemLanguage(13)}, {"fr", SystemLanguage(14)},
    {"de", SystemLanguage(15)}, {"el", SystemLanguage(16)}, {"he", SystemLanguage(17)}, {"hu", SystemLanguage(18)},
    {"is", SystemLanguage(19)}, {"id", SystemLanguage(20)}, {"it", SystemLanguage(21)}, {"ja", SystemLanguage(22)},
    {"ko", SystemLanguage(23)}, {"lv", SystemLanguage(24)}, {"lt", SystemLanguage(25)}, {"no", SystemLanguage(26)},
    {"pl", SystemLanguage(27)}, {"pt", SystemLanguage(28)}, {"ro", SystemLanguage(29)}, {"ru", SystemLanguage(30)},
    {"sr", SystemLanguage(31)}, {"sk", SystemLanguage(32)}, {"sl", SystemLanguage(33)}, {"es", SystemLanguage(34)},
    {"sv", SystemLanguage(35)}, {"th", SystemLanguage(36)}, {"tr", SystemLanguage(37)}, {"uk", SystemLanguage(38)},
    {"vi", SystemLanguage(39)},
};

bool StartsWithPair(const EngineString& text, const char* pair)
{
    return text.size() >= 2 && text.c_str()[0] == pair[0] && text.c_str()[1] == pair[1];
}

bool Contains(const EngineString& text, const char* part)
{
    return std::strstr(text.c_str(), part) != nullptr;
}

bool IsNamed(SystemLanguage language)
{
    return language >= 0 && language < kNamedLanguageCount;
}

EngineString Text(const char* text)
{
    return EngineString(text, std::strlen(text), kMemString);
}
} // namespace

SystemLanguage SystemLanguageFromName(const EngineString& name)
{
    for (int i = 0; i < kNamedLanguageCount; ++i)
    {
        if (name.size() == std::strlen(kLanguages[i].name) && std::strcmp(name.c_str(), kLanguages[i].name) == 0)
            return SystemLanguage(i);
    }
    return kSystemLanguageUnknown;
}

EngineString SystemLanguageToName(SystemLanguage language)
{
    return IsNamed(language) ? Text(kLanguages[language].name) : EngineString(kMemString);
}

SystemLanguage SystemLanguageFromCode(const EngineString& code)
{
    for (const CodePrefix& entry : kLeadingPrefixes)
    {
        if (StartsWithPair(code, entry.prefix))
            return entry.language;
    }
    if (Contains(code, "zh"))
    {
        if (Contains(code, "hans"))
            return kSystemLanguageChineseSimplified;
        if (Contains(code, "hant"))
            return kSystemLanguageChineseTraditional;
        return kSystemLanguageChinese;
    }
    for (const CodePrefix& entry : kLaterPrefixes)
    {
        if (StartsWithPair(code, entry.prefix))
            return entry.language;
    }
    return kSystemLanguageUnknown;
}

EngineString SystemLanguageToCode(SystemLanguage language)
{
    return IsNamed(language) ? Text(kLanguages[language].code) : EngineString(kMemString);
}

EngineString GetSystemLocaleLanguageCode()
{
    for (const char* variable : {"LC_MESSAGES", "LC_ALL", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value == nullptr)
            continue;
        // A variable set to empty text still ends the search.
        if (std::strlen(value) > 1)
            return EngineString(value, 2, kMemString);
        break;
    }
    return Text("en");
}

SystemLanguage SystemLanguageFromLocaleCode(const EngineString& code)
{
    for (int i = 0; i < kNamedLanguageCount; ++i)
    {
        for (const char* accepted : kLanguages[i].localeCodes)
        {
            if (accepted != nullptr && code.size() == std::strlen(accepted) && std::strcmp(code.c_str(), accepted) == 0)
                return SystemLanguage(i);
        }
    }
    return kSystemLanguageUnknown;
}

SystemLanguage GetSystemLanguage()
{
    static const SystemLanguage language = SystemLanguageFromLocaleCode(GetSystemLocaleLanguageCode());
    return language;
}
