#include "Platform/Linux/SystemInfo.h"

#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "Platform/Linux/Sha1.h"
#include "Runtime/Core/AudioModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/NumberText.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Core/TextUtilities.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// A cpuinfo of a machine with thousands of cores stays far below this; a
// file that never ends is cut here rather than read forever.
constexpr size_t kStreamFileReadLimit = 16u * 1024 * 1024;
constexpr size_t kInterfaceRecordLimit = 8192;
constexpr size_t kInterfaceListBytes = kInterfaceRecordLimit * 40;
static_assert(sizeof(ifreq) == 40, "the interface list holds records of 40 bytes");

void LogError(const EngineString& message)
{
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

bool SystemReadFile(const char* path, EngineString& text)
{
    return ReadFileToString(text, EngineString(path, std::strlen(path), kMemString));
}

bool SystemReadStreamFile(const char* path, EngineString& text)
{
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    text = EngineString(kMemString);
    char buffer[4096];
    for (;;)
    {
        const ssize_t count = read(descriptor, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        const size_t room = kStreamFileReadLimit - text.size();
        if (!text.append(buffer, static_cast<size_t>(count) < room ? static_cast<size_t>(count) : room) ||
            text.size() >= kStreamFileReadLimit)
            break;
    }
    close(descriptor);
    return true;
}

int SystemUname(struct utsname* names)
{
    return ::uname(names);
}

long SystemSysconf(int name)
{
    return ::sysconf(name);
}

bool SystemProgramExists(const char* path)
{
    struct stat status;
    return ::stat(path, &status) == 0;
}

bool SystemRunProgram(const char* path, const char* const* arguments, EngineString& output, int& exitCode)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
    {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    if (child == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        execv(path, const_cast<char* const*>(arguments));
        _exit(1);
    }
    close(pipeEnds[1]);
    output = EngineString(kMemString);
    char buffer[256];
    for (;;)
    {
        const ssize_t count = read(pipeEnds[0], buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        // Past the limit the rest is drained so that the child can finish.
        if (output.size() < kStreamFileReadLimit)
            output.append(buffer, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status))
        return false;
    exitCode = WEXITSTATUS(status);
    return true;
}

int SystemInterfaceRequest(unsigned long request, void* argument)
{
    const int socketDescriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketDescriptor < 0)
        return -1;
    const int result = ioctl(socketDescriptor, request, argument);
    const int savedError = errno;
    close(socketDescriptor);
    errno = savedError;
    return result;
}

const SystemInfoSources kSystemSources = [] {
    SystemInfoSources sources{};
    sources.readFile = &SystemReadFile;
    sources.readStreamFile = &SystemReadStreamFile;
    sources.uname = &SystemUname;
    sources.sysconf = &SystemSysconf;
    sources.programExists = &SystemProgramExists;
    sources.runProgram = &SystemRunProgram;
    sources.interfaceRequest = &SystemInterfaceRequest;
    return sources;
}();

const SystemInfoSources* g_Sources = &kSystemSources;

// The kept answers; an empty "has" flag means not computed yet.
struct SystemInfoCache
{
    bool hasDeviceIdentifier = false;
    EngineString deviceIdentifier{kMemString};
    bool hasInterfaceIdentifier = false;
    EngineString interfaceIdentifier{kMemString};
    bool hasDeviceName = false;
    EngineString deviceName{kMemString};
    bool hasKernelRelease = false;
    EngineString kernelRelease{kMemString};
    bool hasOperatingSystem = false;
    EngineString operatingSystem{kMemString};
};

SystemInfoCache& Cache()
{
    static SystemInfoCache cache;
    return cache;
}

const SystemInfoSources& Sources()
{
    return *g_Sources;
}

EngineString Text(const char* text)
{
    return EngineString(text, std::strlen(text), kMemString);
}

bool Equals(const EngineString& text, const char* other)
{
    return text.size() == std::strlen(other) && std::memcmp(text.c_str(), other, text.size()) == 0;
}

// The value of the first pair with the key; found tells whether there was one.
EngineString FirstValue(const std::vector<KeyValueLine>& pairs, const char* key)
{
    for (const KeyValueLine& pair : pairs)
    {
        if (Equals(pair.key, key))
            return pair.value;
    }
    return EngineString(kMemString);
}

bool ReadCpuInfoValue(const char* key, EngineString& value)
{
    EngineString text(kMemString);
    if (!Sources().readStreamFile("/proc/cpuinfo", text))
        return false;
    std::vector<KeyValueLine> pairs;
    ReadKeyValueLines(text.c_str(), text.size(), pairs);
    value = FirstValue(pairs, key);
    return true;
}

EngineString DistributionText()
{
    static const char kReleaseProgram[] = "/usr/bin/lsb_release";
    if (!Sources().programExists(kReleaseProgram))
        return Text("unknown");
    const char* const arguments[] = {kReleaseProgram, "--id", "--release", nullptr};
    EngineString output(kMemString);
    int exitCode = -1;
    if (!Sources().runProgram(kReleaseProgram, arguments, output, exitCode) || exitCode != 0)
        return Text("unknown");
    std::vector<KeyValueLine> pairs;
    ReadKeyValueLines(output.c_str(), output.size(), pairs);
    const EngineString identifier = FirstValue(pairs, "Distributor ID");
    const EngineString release = FirstValue(pairs, "Release");
    return PrintfToString("%s %s", identifier.c_str(), release.c_str());
}

EngineString ComputeOperatingSystem()
{
    struct utsname names = {};
    if (Sources().uname(&names) != 0)
        return EngineString(kMemString);
    const char* wordSize = std::strcmp(names.machine, "x86_64") == 0 ? "64bit" : "32bit";
    EngineStringVector parts;
    SplitString(Text(names.release), '.', parts);
    while (parts.size() < 2)
        parts.push_back(Text("000"));
    const EngineString distribution = DistributionText();
    return PrintfToString("%s %s.%s %s %s", names.sysname, parts[0].c_str(), parts[1].c_str(), distribution.c_str(),
                          wordSize);
}

int64_t Megabytes(int64_t bytes)
{
    return bytes / (1024 * 1024);
}

int32_t ClampToInt32(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}
} // namespace

const SystemInfoSources& GetSystemSystemInfoSources()
{
    return kSystemSources;
}

void SetSystemInfoSources(const SystemInfoSources* sources)
{
    g_Sources = sources != nullptr ? sources : &kSystemSources;
    Cache() = SystemInfoCache();
}

int32_t GetProcessorCount()
{
    const long count = Sources().sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : ClampToInt32(count);
}

int32_t GetSystemMemoryMB()
{
    const long pages = Sources().sysconf(_SC_PHYS_PAGES);
    const long pageSize = Sources().sysconf(_SC_PAGESIZE);
    // Unknown counts are negative; the product stays far inside 64 bits.
    const int64_t bytes = pages > 0 && pageSize > 0 ? static_cast<int64_t>(pages) * pageSize : 0;
    const int64_t megabytes = Megabytes(bytes);
    return megabytes < 64 ? 64 : ClampToInt32(megabytes);
}

int32_t GetUsedMemoryMB()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
    {
        const EngineString message =
            PrintfToString("Could not retrieve amount of used RAM, using 0MB. (%s)", std::strerror(errno));
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeLog, 0, 0, 0);
        return 0;
    }
    const int64_t used = (static_cast<int64_t>(info.totalram) - static_cast<int64_t>(info.freeram)) * info.mem_unit;
    return ClampToInt32(Megabytes(used));
}

int32_t GetUsedMemoryFromPagesMB()
{
    const long available = Sources().sysconf(_SC_AVPHYS_PAGES);
    if (available <= 0)
        return 0;
    const long pages = Sources().sysconf(_SC_PHYS_PAGES);
    const long pageSize = Sources().sysconf(_SC_PAGESIZE);
    if (available < pages && pageSize > 0)
        return ClampToInt32(Megabytes(static_cast<int64_t>(pages - available) * pageSize));
    return GetSystemMemoryMB();
}

int32_t GetExecutableSizeMB()
{
    struct stat status;
    if (::stat("/proc/self/exe", &status) != 0)
        return 0;
    return ClampToInt32(Megabytes(status.st_size));
}

EngineString GetEth0HardwareAddress()
{
    EngineString text(kMemString);
    if (!Sources().readStreamFile("/sys/class/net/eth0/address", text))
        return EngineString(kMemString);
    const char* lineFeed = static_cast<const char*>(std::memchr(text.c_str(), '\n', text.size()));
    const size_t length = lineFeed != nullptr ? static_cast<size_t>(lineFeed - text.c_str()) : text.size();
    return EngineString(text.c_str(), length, kMemString);
}

void ReadKeyValueLines(const char* text, size_t length, std::vector<KeyValueLine>& pairs)
{
    const EngineString blanks = Text(" \t");
    size_t lineStart = 0;
    while (lineStart < length)
    {
        const char* line = text + lineStart;
        const char* lineFeed = static_cast<const char*>(std::memchr(line, '\n', length - lineStart));
        const size_t lineLength = lineFeed != nullptr ? static_cast<size_t>(lineFeed - line) : length - lineStart;
        const char* colon = static_cast<const char*>(std::memchr(line, ':', lineLength));
        if (colon != nullptr && colon + 1 < line + lineLength)
        {
            const size_t keyLength = static_cast<size_t>(colon - line);
            KeyValueLine pair;
            pair.key = TrimCharacters(EngineString(line, keyLength, kMemString), blanks);
            pair.value = TrimCharacters(EngineString(colon + 1, lineLength - keyLength - 1, kMemString), blanks);
            pairs.push_back(pair);
        }
        lineStart += lineLength + 1;
    }
}

EngineString GetProcessorType()
{
    EngineString value(kMemString);
    if (!ReadCpuInfoValue("model name", value))
        return EngineString(kMemString);
    return value;
}

int32_t GetProcessorFrequencyMHz()
{
    EngineString value(kMemString);
    if (!ReadCpuInfoValue("cpu MHz", value))
        return 0;
    const int64_t megahertz = StringToInt(value.c_str());
    return megahertz < INT32_MIN ? INT32_MIN : ClampToInt32(megahertz);
}

EngineString GetDeviceModel()
{
    return Text("PC");
}

EngineString GetOperatingSystemName()
{
    return Text("Linux");
}

EngineString GetKernelRelease()
{
    SystemInfoCache& cache = Cache();
    if (!cache.hasKernelRelease)
    {
        struct utsname names = {};
        cache.kernelRelease = Sources().uname(&names) == 0 ? Text(names.release) : EngineString(kMemString);
        cache.hasKernelRelease = true;
    }
    return cache.kernelRelease;
}

int32_t GetKernelVersionNumber()
{
    struct utsname names = {};
    if (Sources().uname(&names) != 0)
        return -1;
    const char* release = names.release;
    const char* firstDot = std::strchr(release, '.');
    const EngineString major(release, firstDot != nullptr ? static_cast<size_t>(firstDot - release) : std::strlen(release),
                             kMemString);
    EngineString minor(kMemString);
    if (firstDot != nullptr)
    {
        const char* secondDot = std::strchr(firstDot + 1, '.');
        minor = EngineString(firstDot + 1,
                             secondDot != nullptr ? static_cast<size_t>(secondDot - firstDot - 1) : std::strlen(firstDot + 1),
                             kMemString);
    }
    return ClampToInt32(StringToInt(major.c_str()) * 100 + StringToInt(minor.c_str()));
}

EngineString GetOperatingSystem()
{
    SystemInfoCache& cache = Cache();
    if (!cache.hasOperatingSystem)
    {
        cache.operatingSystem = ComputeOperatingSystem();
        cache.hasOperatingSystem = true;
    }
    return cache.operatingSystem;
}

int32_t GetOperatingSystemFamily()
{
    return 3;
}

EngineString GetDeviceUniqueIdentifier()
{
    SystemInfoCache& cache = Cache();
    if (cache.hasDeviceIdentifier)
        return cache.deviceIdentifier;
    EngineString text(kMemString);
    if (Sources().readFile("/etc/machine-id", text) || Sources().readFile("/var/lib/dbus/machine-id", text))
    {
        cache.deviceIdentifier = TrimCharacters(text, Text(" \t\r\n"));
        cache.hasDeviceIdentifier = true;
        return cache.deviceIdentifier;
    }
    return GetInterfaceBasedDeviceId();
}

EngineString GetInterfaceBasedDeviceId()
{
    SystemInfoCache& cache = Cache();
    if (cache.hasInterfaceIdentifier)
        return cache.interfaceIdentifier;

    char* list = static_cast<char*>(
        AllocateMemory(kInterfaceListBytes, alignof(ifreq), kMemTempAlloc, 0, __FILE__, __LINE__));
    if (list == nullptr)
        return EngineString(kMemString);
    ifconf configuration = {};
    configuration.ifc_len = static_cast<int>(kInterfaceListBytes);
    configuration.ifc_buf = list;
    if (Sources().interfaceRequest(SIOCGIFCONF, &configuration) != 0)
    {
        LogError(PrintfToString("Error getting DUID: %s", std::strerror(errno)));
        FreeMemory(list, kMemTempAlloc);
        return EngineString(kMemString);
    }
    // A length beyond the buffer would read past it.
    const size_t returned = configuration.ifc_len > 0 ? static_cast<size_t>(configuration.ifc_len) : 0;
    const size_t recordCount = (returned < kInterfaceListBytes ? returned : kInterfaceListBytes) / sizeof(ifreq);

    static_assert(sizeof(sockaddr) == 16, "a hardware address record is 16 bytes");
    EngineString addresses(kMemTempAlloc);
    size_t collected = 0;
    for (size_t i = 0; i < recordCount && collected < kInterfaceRecordLimit; ++i)
    {
        ifreq record;
        std::memcpy(&record, list + i * sizeof(ifreq), sizeof(ifreq));
        record.ifr_name[IFNAMSIZ - 1] = '\0';
        ifreq request = record;
        if (Sources().interfaceRequest(SIOCGIFFLAGS, &request) != 0)
        {
            LogError(PrintfToString("Error getting flags for interface %s: %s", record.ifr_name, std::strerror(errno)));
            continue;
        }
        // Bare loopback only; an active loopback (up and running) counts.
        if ((request.ifr_flags & ~IFF_LOOPBACK) == 0)
            continue;
        request = record;
        if (Sources().interfaceRequest(SIOCGIFHWADDR, &request) != 0)
        {
            LogError(PrintfToString("Error getting hwaddr for interface %s: %s", record.ifr_name, std::strerror(errno)));
            continue;
        }
        addresses.append(reinterpret_cast<const char*>(&request.ifr_hwaddr), sizeof(sockaddr));
        ++collected;
    }
    FreeMemory(list, kMemTempAlloc);

    uint8_t digest[16];
    ComputeMD5(addresses.c_str(), addresses.size(), digest);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%.2x", digest[i]);
    cache.interfaceIdentifier = EngineString(hex, 32, kMemString);
    cache.hasInterfaceIdentifier = true;
    return cache.interfaceIdentifier;
}

EngineString GetDeviceName()
{
    SystemInfoCache& cache = Cache();
    if (cache.hasDeviceName)
        return cache.deviceName;
    constexpr size_t kHostNameBufferSize = 8192;
    char* buffer = static_cast<char*>(AllocateMemory(kHostNameBufferSize, 16, kMemString, 0, __FILE__, __LINE__));
    if (buffer == nullptr)
        return EngineString(kMemString);
    EngineString name(kMemString);
    if (gethostname(buffer, kHostNameBufferSize) != 0)
        LogError(PrintfToString("Error getting hostname: %s", std::strerror(errno)));
    else
        name = EngineString(buffer, strnlen(buffer, kHostNameBufferSize), kMemString);
    FreeMemory(buffer, kMemString);
    // A failed name is kept too: the host name does not change during a run.
    cache.deviceName = name;
    cache.hasDeviceName = true;
    return cache.deviceName;
}

float GetBatteryLevel()
{
    return -1.0f;
}

int32_t GetBatteryStatus()
{
    return 0;
}

bool SupportsAccelerometer()
{
    return false;
}

bool SupportsLocationService()
{
    return false;
}

bool SupportsVibration()
{
    return false;
}

bool SupportsAudio()
{
    AudioModuleInterface* audio = GetAudioInterface();
    return audio != nullptr && audio->GetOutputDriverCount() > 0;
}
