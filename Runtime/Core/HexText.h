#pragma once
// Hexadecimal text of byte blocks, and the keyed byte scrambler whose output
// travels as hex text.
#include <cstddef>
#include <cstdint>

class EngineString;

// Writes count bytes from the first 2 * count characters; digits are not validated.
void HexToBytes(const char* text, size_t count, void* output);
// Writes 2 * count lowercase digits, no NUL.
void BytesToHex(const void* bytes, size_t count, char* output);
EngineString BytesToHexString(const void* bytes, size_t count);

// output[i] = ((i mod 256) + key[i mod keyLength]) XOR input[i]. Applying it
// twice with the same key restores the input. An empty key scrambles with 0.
void ScrambleWithKey(const void* key, size_t keyLength, const void* input, size_t count, void* output);
void ScrambleToHexString(const EngineString& key, const EngineString& text, EngineString& output);
void UnscrambleFromHexString(const EngineString& key, const EngineString& hex, EngineString& output);
