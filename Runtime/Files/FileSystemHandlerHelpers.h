#pragma once
// What the handlers share when they list folders and report failures.
#include <cstdint>

class EngineString;

// The enumeration filter's name bits, on an item's last path component: 0x20
// leaves out names beginning with '.', "cvs" in any case and names ending
// with '~'; 0x40 leaves out files ending with ".tmp" in any case. The other
// bits are the caller's.
bool IsLeftOutByNameFilter(const char* name, bool isFolder, uint32_t filter);

// An error of a file operation, through the engine's message entry point.
void ReportFileError(const char* message);
void ReportFileError(const EngineString& message);
