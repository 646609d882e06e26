#include "Platform/Linux/SystemInfo.h"

#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Platform/Linux/Sha1.h"
#include "Runtime/Logging/LogMessage.h"

extern char** environ;

namespace
{
// cpuinfo of a many-core machine runs to a few hundred kilobytes; the keys
// asked for are in the first processor's block.
constexpr size_t kCpuInfoReadLimit = 64 * 1024;
constexpr size_t kSmallFileReadLimit = 4096;

std::string ReadFilePrefix(const char* path, size_t limit)
{
    std::string text;
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return text;
    text.resize(limit);
    size_t filled = 0;
    while (filled < limit)
    {
        const ssize_t count = read(descriptor, &text[filled], limit - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += static_cast<size_t>(count);
    }
    close(descriptor);
    text.resize(filled);
    return text;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The program's standard output, up to the limit; empty when it cannot be run.
std::string RunAndRead(const char* program, char* const* arguments, size_t limit)
{
    std::string output;
    if (access(program, X_OK) != 0)
        return output;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned == 0)
    {
        char buffer[256];
        for (;;)
        {
            const ssize_t count = read(pipeEnds[0], buffer, sizeof(buffer));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            // Past the limit the rest is drained so that the child can finish.
            if (output.size() < limit)
                output.append(buffer, std::min(static_cast<size_t>(count), limit - output.size()));
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    close(pipeEnds[0]);
    return output;
}

EngineString MachineIdentifierFromInterfaces()
{
    std::string addresses;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0)
    {
        for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
        {
            if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET ||
                (entry->ifa_flags & IFF_LOOPBACK) != 0)
                continue;
            const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            const size_t length = std::min<size_t>(link->sll_halen, sizeof(link->sll_addr));
            addresses.append(reinterpret_cast<const char*>(link->sll_addr), length);
        }
        freeifaddrs(interfaces);
    }
    return Md5HexDigest(addresses.data(), addresses.size());
}
} // namespace

int32_t GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int32_t>(count);
}

int32_t GetSystemMemorySizeMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 64;
    const long long megabytes = (static_cast<long long>(pages) * pageSize) >> 20;
    return megabytes < 64 ? 64 : static_cast<int32_t>(megabytes > INT32_MAX ? INT32_MAX : megabytes);
}

EngineString FindCpuInfoValue(const char* text, size_t length, const char* key)
{
    const size_t keyLength = std::strlen(key);
    size_t line = 0;
    while (line < length)
    {
        const char* lineStart = text + line;
        const void* found = std::memchr(lineStart, '\n', length - line);
        const size_t lineLength = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - lineStart)
                                                   : length - line;
        if (lineLength >= keyLength && std::memcmp(lineStart, key, keyLength) == 0)
        {
            size_t at = keyLength;
            while (at < lineLength && (lineStart[at] == ' ' || lineStart[at] == '\t'))
                ++at;
            if (at < lineLength && lineStart[at] == ':')
            {
                ++at;
                while (at < lineLength && (lineStart[at] == ' ' || lineStart[at] == '\t'))
                    ++at;
                size_t end = lineLength;
                while (end > at && IsBlank(lineStart[end - 1]))
                    --end;
                return EngineString(lineStart + at, end - at, kMemString);
            }
        }
        line += lineLength + 1;
    }
    return EngineString(kMemString);
}

int32_t ParseLeadingDecimal(const char* text, size_t length)
{
    int64_t value = 0;
    for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

EngineString GetProcessorType()
{
    static const EngineString type = [] {
        const std::string text = ReadFilePrefix("/proc/cpuinfo", kCpuInfoReadLimit);
        return FindCpuInfoValue(text.data(), text.size(), "model name");
    }();
    return type;
}

int32_t GetProcessorFrequencyMHz()
{
    static const int32_t frequency = [] {
        const std::string text = ReadFilePrefix("/proc/cpuinfo", kCpuInfoReadLimit);
        const EngineString value = FindCpuInfoValue(text.data(), text.size(), "cpu MHz");
        return ParseLeadingDecimal(value.c_str(), value.size());
    }();
    return frequency;
}

EngineString JoinReleaseLines(const char* text, size_t length)
{
    std::string joined;
    size_t at = 0;
    while (at < length)
    {
        size_t end = at;
        while (end < length && text[end] != '\n')
            ++end;
        size_t first = at;
        size_t last = end;
        while (first < last && IsBlank(text[first]))
            ++first;
        while (last > first && IsBlank(text[last - 1]))
            --last;
        if (last > first)
        {
            if (!joined.empty())
                joined += ' ';
            joined.append(text + first, last - first);
        }
        at = end + 1;
    }
    if (joined.empty())
        return EngineString("unknown", 7, kMemString);
    return EngineString(joined.c_str(), joined.size(), kMemString);
}

EngineString FormatOperatingSystemText(const char* kernelName, const char* kernelRelease, const char* distribution,
                                       const char* machine)
{
    // The first two dot-separated parts of the release.
    const char* firstDot = std::strchr(kernelRelease, '.');
    std::string major = firstDot != nullptr ? std::string(kernelRelease, firstDot) : std::string(kernelRelease);
    std::string minor;
    if (firstDot != nullptr)
    {
        const char* secondDot = std::strchr(firstDot + 1, '.');
        minor = secondDot != nullptr ? std::string(firstDot + 1, secondDot) : std::string(firstDot + 1);
    }
    const char* bits = std::strcmp(machine, "x86_64") == 0 ? "64bit" : "32bit";
    const std::string text = std::string(kernelName) + " " + major + "." + minor + " " + distribution + " " + bits;
    return EngineString(text.c_str(), text.size(), kMemString);
}

EngineString GetOperatingSystemText()
{
    static const EngineString text = [] {
        utsname names = {};
        if (uname(&names) != 0)
            return EngineString("unknown", 7, kMemString);
        char program[] = "/usr/bin/lsb_release";
        char shortForm[] = "-s";
        char identifier[] = "-i";
        char release[] = "-r";
        char* arguments[] = {program, shortForm, identifier, release, nullptr};
        const std::string output = RunAndRead(program, arguments, kSmallFileReadLimit);
        const EngineString distribution = JoinReleaseLines(output.data(), output.size());
        return FormatOperatingSystemText(names.sysname, names.release, distribution.c_str(), names.machine);
    }();
    return text;
}

EngineString TrimIdentifierText(const char* text, size_t length)
{
    size_t first = 0;
    size_t last = length;
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return EngineString(text + first, last - first, kMemString);
}

EngineString GetDeviceUniqueIdentifier()
{
    static const EngineString identifier = [] {
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        {
            const std::string text = ReadFilePrefix(path, kSmallFileReadLimit);
            const EngineString trimmed = TrimIdentifierText(text.data(), text.size());
            if (!trimmed.empty())
                return trimmed;
        }
        return MachineIdentifierFromInterfaces();
    }();
    return identifier;
}

EngineString GetDeviceName()
{
    static const EngineString name = [] {
        char buffer[HOST_NAME_MAX + 1] = {};
        if (gethostname(buffer, sizeof(buffer) - 1) != 0)
        {
            char message[256];
            std::snprintf(message, sizeof(message), "Error getting hostname: %s", std::strerror(errno));
            LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
            return EngineString(kMemString);
        }
        return EngineString(buffer, std::strlen(buffer), kMemString);
    }();
    return name;
}
