#pragma once
// Text operations on "/"-separated paths. None touches the file system; a
// backslash is an ordinary character unless an operation converts it.
#include <cstddef>

#include "Runtime/Core/EngineStringVector.h"

class EngineString;

inline bool IsPathSeparator(char c)
{
    return c == '/';
}

// Exactly one separator at the junction when both sides are non-empty: only
// one is removed when both sides bring their own.
EngineString JoinPath(const EngineString& a, const EngineString& b);
// The same into an output that is empty on entry.
void JoinPathInto(const EngineString& a, const EngineString& b, EngineString& output);

EngineString RemoveLastPathComponentAt(const EngineString& path, const char* separators);
EngineString RemoveLastPathComponent(const EngineString& path);
// Text after the last "/", copied up to the tail's first NUL.
EngineString GetLastPathComponent(const EngineString& path);
// Text after the last "/", copied by its length; a copy of the path without a "/".
EngineString GetLastPathComponentByLength(const EngineString& path);
const char* GetLastPathComponent(const char* text, size_t length);
EngineString RemoveFirstPathComponent(const EngineString& path);
EngineString RemoveLeadingSeparator(const EngineString& path);

EngineString GetPathExtension(const EngineString& path);
// Points into the text, or at an empty constant text without an extension.
const char* GetPathExtension(const char* text, size_t length);
EngineString RemovePathExtension(const EngineString& path);
EngineString AppendPathExtension(const EngineString& path, const EngineString& extension);
EngineString EnsurePathExtension(const EngineString& path, const EngineString& extension);

// Past the prefix and the separators after it (at the start only, or at the
// prefix's first occurrence).
const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStart);
const char* SkipPathPrefixNoCase(const char* text, const char* prefix, size_t prefixLength, bool atStart);
EngineString ReplacePathPrefix(const EngineString& path, const EngineString& oldPrefix, const EngineString& newPrefix);

// The non-empty runs between separators, in order, each labelled String.
EngineStringVector SplitTextAtCharacter(const char* text, size_t length, char separator);
bool PathContainsComponent(const EngineString& path, const EngineString& name);
// False when empty or when any component begins with ".".
bool IsVisiblePath(const EngineString& path);

// In place, up to the NUL.
void ConvertBackslashesToSlashes(char* text);
// Native separators are "/" already on this platform.
void ConvertSeparatorsToPlatform(char* text);
