#pragma once
// Turns outside paths (drive letters, network shares, long-path and device
// prefixes, repeated separators, "." and "..") into plain "/"-separated paths,
// by text alone.
#include <cstddef>

class EngineString;

// Index just past the n-th "/" at or after start; past the last one found
// when there are fewer; start itself when there is none, n is 0 or start is
// at or beyond the end.
size_t PositionAfterNthSeparator(const EngineString& path, size_t start, size_t n);
EngineString StripPathRoot(const EngineString& path);
// With relative set the result has no leading "/" and no leading "..".
EngineString ResolveDotSegments(const EngineString& path, bool relative);
EngineString NormalizePathWithoutRoot(const EngineString& path, bool relative);

// In place: count characters at position replaced by length bytes, which may
// lie inside the string itself. The position must not exceed the length.
bool ReplaceRange(EngineString& string, size_t position, size_t count, const char* bytes, size_t length);
