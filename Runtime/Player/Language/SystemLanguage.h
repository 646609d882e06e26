#pragma once
// The user's language as the games and the analytics reports name it.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

// 42 stands for a language the engine does not know.
enum SystemLanguage : int32_t
{
    kSystemLanguageAfrikaans = 0,
    kSystemLanguageChinese = 6,
    kSystemLanguageEnglish = 10,
    kSystemLanguageSerboCroatian = 31,
    kSystemLanguageChineseSimplified = 40,
    kSystemLanguageChineseTraditional = 41,
    kSystemLanguageUnknown = 42,
};

// The value whose name equals the text exactly; 42 for any other text.
SystemLanguage SystemLanguageFromName(const EngineString& name);
// Empty for 42 and for values outside 0 to 41.
EngineString SystemLanguageToName(SystemLanguage language);
// A code such as "pt-BR" or "zh-hant"; case-sensitive.
SystemLanguage SystemLanguageFromCode(const EngineString& code);
// Empty for 42 and for values outside 0 to 41.
EngineString SystemLanguageToCode(SystemLanguage language);

// The first two bytes of the first of LC_MESSAGES, LC_ALL and LANG that is
// set; "en" when none is, or it holds one byte or less.
EngineString GetSystemLocaleLanguageCode();
// The two-letter locale code against the languages' accepted codes; 42 when
// none equals it.
SystemLanguage SystemLanguageFromLocaleCode(const EngineString& code);
// The user's language, taken from the environment on the first call and kept.
SystemLanguage GetSystemLanguage();
