#include "Runtime/Player/Language/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Sets the three locale variables for one case, restoring them afterwards.
class LocaleEnvironment
{
public:
    LocaleEnvironment(const char* messages, const char* all, const char* lang)
    {
        for (int i = 0; i < 3; ++i)
        {
            const char* value = std::getenv(kNames[i]);
            m_Had[i] = value != nullptr;
            m_Saved[i] = value != nullptr ? value : "";
        }
        Set(kNames[0], messages);
        Set(kNames[1], all);
        Set(kNames[2], lang);
    }
    ~LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i)
            Set(kNames[i], m_Had[i] ? m_Saved[i].c_str() : nullptr);
    }

private:
    static void Set(const char* name, const char* value)
    {
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }

    static constexpr const char* kNames[3] = {"LC_MESSAGES", "LC_ALL", "LANG"};
    bool m_Had[3];
    std::string m_Saved[3];
};

std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}
} // namespace

TEST(SystemLanguage, LocaleVariablesGiveTheLanguageInTheirOrder)
{
    struct Case
    {
        const char* messages;
        const char* all;
        const char* lang;
        const char* code;
        int language;
    };
    const Case cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", "fr", 14},
        {"ja_JP", nullptr, "fr_FR.UTF-8", "ja", 22},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de", 15},
        {nullptr, nullptr, "C", "en", 10},
        {nullptr, nullptr, "C.UTF-8", "C.", 42},
        {nullptr, nullptr, "POSIX", "PO", 42},
        {nullptr, nullptr, "iw_IL", "iw", 17},
        {nullptr, nullptr, "he_IL", "he", 17},
        {nullptr, nullptr, "in_ID", "in", 20},
        {nullptr, nullptr, "sr_RS", "sr", 31},
        {nullptr, nullptr, "hr_HR", "hr", 31},
        {nullptr, nullptr, "EN_us", "EN", 42},
        {nullptr, nullptr, "zh_TW", "zh", 6},
        {nullptr, nullptr, nullptr, "en", 10},
        // Set but empty ends the search: LANG is never read.
        {"", nullptr, "fr_FR", "en", 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lang != nullptr ? c.lang : "(no LANG)");
        LocaleEnvironment environment(c.messages, c.all, c.lang);
        const EngineString code = GetSystemLocaleLanguageCode();
        EXPECT_EQ(S(code), c.code);
        EXPECT_EQ(SystemLanguageFromLocaleCode(code), c.language);
    }
}

TEST(SystemLanguage, IsKeptFromTheFirstCall)
{
    const SystemLanguage first = GetSystemLanguage();
    LocaleEnvironment environment(first == 22 ? "fr_FR" : "ja_JP", nullptr, nullptr);
    EXPECT_EQ(GetSystemLanguage(), first);
}

TEST(SystemLanguage, CodesAreReadByPrefixAndChineseForms)
{
    struct Case
    {
        const char* code;
        int language;
    };
    const Case cases[] = {
        {"zh-hant", 41}, {"zh-Hans", 6}, {"zh-hans", 40}, {"zh", 6},     {"en-zh-hans", 40}, {"xx-zh", 6},
        {"pt-BR", 28},   {"e", 42},      {"", 42},        {"sr-Latn", 31}, {"hr", 42},  {"af-ZA", 0},
        {"ca", 5},       {"vi", 39},     {"EN", 42},      {"iw", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromCode(EngineString(c.code, std::strlen(c.code), kMemString)), c.language) << c.code;
}

TEST(SystemLanguage, NamesAndCodesOfEveryValue)
{
    struct Case
    {
        int language;
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {0, "Afrikaans", "af"},   {17, "Hebrew", "he"},         {20, "Indonesian", "id"},
        {31, "SerboCroatian", "hr"}, {39, "Vietnamese", "vi"}, {40, "ChineseSimplified", "zh-hans"},
        {41, "ChineseTraditional", "zh-hant"}, {42, "", ""},   {-1, "", ""},
        {43, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(S(SystemLanguageToName(SystemLanguage(c.language))), c.name);
        EXPECT_EQ(S(SystemLanguageToCode(SystemLanguage(c.language))), c.code);
    }
    // Every named value reads back from its name and from its code, but for
    // Serbo-Croatian, whose code "hr" the code reader knows only as "sr".
    for (int i = 0; i < 42; ++i)
    {
        const SystemLanguage language = SystemLanguage(i);
        EXPECT_EQ(SystemLanguageFromName(SystemLanguageToName(language)), language) << i;
        if (i != 31)
        {
            EXPECT_EQ(SystemLanguageFromCode(SystemLanguageToCode(language)), language) << i;
        }
    }
    EXPECT_EQ(SystemLanguageFromName(EngineString("english", 7, kMemString)), 42);
    EXPECT_EQ(SystemLanguageFromName(EngineString(kMemString)), 42);
}
