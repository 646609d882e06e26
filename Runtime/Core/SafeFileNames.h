#pragma once
// Which names are valid file names (the same rules on every platform), how
// any name is repaired, and the escaping of any text into one file name.
#include <cstdint>

class EngineString;

enum FileNameCheck : int32_t
{
    kFileNameValid = 0,
    kFileNameInvalidForm = 1,
    kFileNameInvalidCharacters = 2,
};

const char* GetInvalidFileNameCharacters();
bool IsValidFileNameCharacter(char c);
int32_t CheckFileName(const EngineString& name);
bool IsValidFileName(const EngineString& name);
// Empty when the name cannot be repaired.
EngineString MakeValidFileName(const EngineString& name);
// Lower case, no separators, query dropped, other bytes escaped as "_%02x".
EngineString UrlToFileName(const EngineString& text);
EngineString UnescapeFileName(const EngineString& name);
