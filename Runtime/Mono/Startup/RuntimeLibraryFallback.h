#pragma once
// Where the runtime opens native libraries once its own search has failed:
// relative names in the data folder's runtime library folder only.

// The runtime's fallback signatures; the flags and user data are not used.
// None writes the error text; its presence only decides whether a failure
// is printed.
void* FallbackLoadLibrary(const char* name, int flags, char** error, void* userData);
void* FallbackLoadSymbol(void* library, const char* name, char** error, void* userData);
void* FallbackCloseLibrary(void* library, void* userData);
