#pragma once
// What the machine is: processors, memory, the operating system, the device's
// identifier and name. The answers that read files or run a program are
// computed once and kept; the parsers of that text are separate so that odd
// or cut input can be tried on its own.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"

// The number of online processors, at least 1.
int32_t GetProcessorCount();
// Physical memory in megabytes; 64 when the machine reports less.
int32_t GetSystemMemorySizeMB();

// "/proc/cpuinfo": the first "model name" value, empty when there is none.
EngineString GetProcessorType();
// The first "cpu MHz" value as a whole number (the fraction dropped); 0 when
// there is none.
int32_t GetProcessorFrequencyMHz();
// The value after the first "key<blanks>:<blanks>" line of cpuinfo-style text,
// up to the end of its line; empty when no line has the key.
EngineString FindCpuInfoValue(const char* text, size_t length, const char* key);
// The leading decimal digits of the text; 0 when it starts with none.
int32_t ParseLeadingDecimal(const char* text, size_t length);

// "Linux 6.1 Debian 12 64bit": the kernel name, the first two dot-separated
// parts of its release, the distribution and its release ("unknown" when
// they cannot be told), and the word size of the machine.
EngineString GetOperatingSystemText();
// The distribution is lsb_release's lines joined by single spaces, or "unknown".
EngineString FormatOperatingSystemText(const char* kernelName, const char* kernelRelease, const char* distribution,
                                       const char* machine);
// lsb_release's output of "-s -i -r" as one line: its lines joined by single
// spaces, blank lines dropped; "unknown" when nothing is left.
EngineString JoinReleaseLines(const char* text, size_t length);

// The machine-id ("/etc/machine-id", else "/var/lib/dbus/machine-id") without
// surrounding blanks; failing both, the MD5 digest of the network interfaces'
// hardware addresses. Computed once.
EngineString GetDeviceUniqueIdentifier();
// The text without leading and trailing blanks, tabs, carriage returns and line feeds.
EngineString TrimIdentifierText(const char* text, size_t length);

// The host name, read once; when it cannot be read "Error getting hostname: %s"
// is logged and the name stays empty.
EngineString GetDeviceName();
