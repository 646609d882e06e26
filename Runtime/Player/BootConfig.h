#pragma once
// The start-up options of the data folder's "boot.config": one "key=value"
// a line; a key may come back on later lines with further values.
#include <cstddef>

class EngineString;

// Replaces the options with those of the text; lines without "=" are left out.
void ParseBootConfig(const char* text, size_t length);
// Reads "boot.config" in the folder; false, keeping no options, when absent.
bool LoadBootConfig(const EngineString& dataFolder);
void ClearBootConfig();
// The value with that index (0 = first) of the key; null when absent.
const char* GetBootConfigValue(const char* key, size_t index);
bool BootConfigHasValue(const char* key, const char* value);
