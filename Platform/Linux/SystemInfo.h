#pragma once
// What the machine is: processors, memory, the operating system, the device's
// identifier and name. The device identifier, the host name, the kernel
// release and the operating-system text are computed once and kept; the rest
// is read on every call. The system files, uname, sysconf, the interface
// requests and the release program are reached through SystemInfoSources, so
// that odd machines can be played to the readers.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"

struct utsname;

struct SystemInfoSources
{
    // A whole regular file ("/etc/machine-id"); false when it cannot be read.
    bool (*readFile)(const char* path, EngineString& text) = nullptr;
    // A file read to its end whatever size it reports ("/proc/cpuinfo");
    // false when it cannot be opened.
    bool (*readStreamFile)(const char* path, EngineString& text) = nullptr;
    int (*uname)(struct utsname* names) = nullptr;
    long (*sysconf)(int name) = nullptr;
    // Whether a program exists at the path.
    bool (*programExists)(const char* path) = nullptr;
    // Runs the program with the arguments (null-terminated) and its standard
    // output on a pipe; output receives everything written, exitCode the
    // code of a normal exit. False when it could not be started or did not
    // exit normally.
    bool (*runProgram)(const char* path, const char* const* arguments, EngineString& output, int& exitCode) = nullptr;
    // The interface requests on an IPv4 datagram socket: SIOCGIFCONF,
    // SIOCGIFFLAGS and SIOCGIFHWADDR. -1 with errno set on failure.
    int (*interfaceRequest)(unsigned long request, void* argument) = nullptr;
};

// The system's own calls.
const SystemInfoSources& GetSystemSystemInfoSources();
// Replaces the sources (null restores the system's) and forgets every kept
// answer, which came from the previous sources.
void SetSystemInfoSources(const SystemInfoSources* sources);

// The number of online processors, at least 1.
int32_t GetProcessorCount();
// Physical memory in whole megabytes; 64 when the machine reports less.
int32_t GetSystemMemoryMB();
// Used memory from sysinfo in whole megabytes; 0, logged, when it fails.
int32_t GetUsedMemoryMB();
// Used memory from the page counts; the total when none are reported free.
int32_t GetUsedMemoryFromPagesMB();
// The size of the running program in whole megabytes; 0 when unknown.
int32_t GetExecutableSizeMB();
// The first line of eth0's hardware address file; empty when unreadable.
EngineString GetEth0HardwareAddress();

// One "key: value" pair of a line.
struct KeyValueLine
{
    EngineString key;
    EngineString value;
};
// Splits text into lines at line feeds, each line at its first ":", trims
// spaces and tabs around both parts; a line without ":" or with nothing after
// it gives no pair.
void ReadKeyValueLines(const char* text, size_t length, std::vector<KeyValueLine>& pairs);

// "/proc/cpuinfo": the first "model name" value, empty when there is none.
EngineString GetProcessorType();
// The first "cpu MHz" value as a whole number; 0 when there is none.
int32_t GetProcessorFrequencyMHz();

EngineString GetDeviceModel();
EngineString GetOperatingSystemName();
// uname's release; empty when uname fails.
EngineString GetKernelRelease();
// Major times 100 plus minor of the kernel release; -1 when uname fails.
int32_t GetKernelVersionNumber();
// "Linux 6.1 Debian 12 64bit": the kernel name, the first two parts of its
// release, the distribution and its release ("unknown" when they cannot be
// told), and the word size. Empty when uname fails.
EngineString GetOperatingSystem();
int32_t GetOperatingSystemFamily();

// The machine-id ("/etc/machine-id", else "/var/lib/dbus/machine-id")
// trimmed; failing both, GetInterfaceBasedDeviceId.
EngineString GetDeviceUniqueIdentifier();
// The MD5 of the hardware address records of the network interfaces that are
// not bare loopback, as 32 lower-case hexadecimal digits; empty, logged and
// not kept, when the interface list cannot be had.
EngineString GetInterfaceBasedDeviceId();
// The host name, kept; "Error getting hostname: %s" and empty when it fails.
EngineString GetDeviceName();

float GetBatteryLevel();
int32_t GetBatteryStatus();
bool SupportsAccelerometer();
bool SupportsLocationService();
bool SupportsVibration();
// An audio module is installed and reports output drivers.
bool SupportsAudio();
