#include "Platform/Linux/SystemInfo.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Support/LogCapture.h"

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

struct FakeInterface
{
    std::string name;
    short flags;
    bool flagsFail;
    bool hardwareFail;
    uint16_t family;
    std::vector<uint8_t> address;
};

// A machine made of tables: files by path, a uname answer, sysconf values,
// the release program's output and exit code, and an interface list.
struct FakeMachine
{
    std::map<std::string, std::string> files;
    bool unameFails = false;
    utsname names = {};
    std::map<int, long> sysconfValues;
    bool hasReleaseProgram = false;
    std::string releaseOutput;
    int releaseExitCode = 0;
    std::vector<std::string> releaseArguments;
    bool interfaceListFails = false;
    std::vector<FakeInterface> interfaces;
    int releaseRuns = 0;

    FakeMachine()
    {
        SetUname("Linux", "6.1.0-13-amd64", "x86_64");
    }
    void SetUname(const char* sysname, const char* release, const char* machine)
    {
        std::strcpy(names.sysname, sysname);
        std::strcpy(names.release, release);
        std::strcpy(names.machine, machine);
    }
};

FakeMachine* g_Machine = nullptr;

bool FakeRead(const char* path, EngineString& text)
{
    const auto found = g_Machine->files.find(path);
    if (found == g_Machine->files.end())
        return false;
    text = EngineString(found->second.data(), found->second.size(), kMemString);
    return true;
}

int FakeUname(struct utsname* names)
{
    if (g_Machine->unameFails)
        return -1;
    *names = g_Machine->names;
    return 0;
}

long FakeSysconf(int name)
{
    const auto found = g_Machine->sysconfValues.find(name);
    return found != g_Machine->sysconfValues.end() ? found->second : -1;
}

bool FakeProgramExists(const char* path)
{
    return g_Machine->hasReleaseProgram && std::strcmp(path, "/usr/bin/lsb_release") == 0;
}

bool FakeRunProgram(const char* path, const char* const* arguments, EngineString& output, int& exitCode)
{
    ++g_Machine->releaseRuns;
    g_Machine->releaseArguments.assign(arguments, arguments + 3);
    EXPECT_EQ(arguments[3], nullptr);
    EXPECT_STREQ(path, "/usr/bin/lsb_release");
    output = EngineString(g_Machine->releaseOutput.data(), g_Machine->releaseOutput.size(), kMemString);
    exitCode = g_Machine->releaseExitCode;
    return true;
}

const FakeInterface* FindInterface(const char* name)
{
    for (const FakeInterface& entry : g_Machine->interfaces)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

int FakeInterfaceRequest(unsigned long request, void* argument)
{
    if (request == SIOCGIFCONF)
    {
        if (g_Machine->interfaceListFails)
        {
            errno = EPERM;
            return -1;
        }
        ifconf* list = static_cast<ifconf*>(argument);
        EXPECT_EQ(list->ifc_len, 327680);
        ifreq* records = list->ifc_req;
        for (size_t i = 0; i < g_Machine->interfaces.size(); ++i)
        {
            std::memset(&records[i], 0, sizeof(ifreq));
            std::strncpy(records[i].ifr_name, g_Machine->interfaces[i].name.c_str(), IFNAMSIZ - 1);
        }
        list->ifc_len = static_cast<int>(g_Machine->interfaces.size() * sizeof(ifreq));
        return 0;
    }
    ifreq* record = static_cast<ifreq*>(argument);
    const FakeInterface* entry = FindInterface(record->ifr_name);
    if (entry == nullptr)
    {
        errno = ENODEV;
        return -1;
    }
    if (request == SIOCGIFFLAGS)
    {
        if (entry->flagsFail)
        {
            errno = EIO;
            return -1;
        }
        record->ifr_flags = entry->flags;
        return 0;
    }
    if (request == SIOCGIFHWADDR)
    {
        if (entry->hardwareFail)
        {
            errno = EINVAL;
            return -1;
        }
        std::memset(&record->ifr_hwaddr, 0, sizeof(record->ifr_hwaddr));
        record->ifr_hwaddr.sa_family = entry->family;
        if (!entry->address.empty())
            std::memcpy(record->ifr_hwaddr.sa_data, entry->address.data(), entry->address.size());
        return 0;
    }
    errno = EINVAL;
    return -1;
}

class SystemInfoOnFakeMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Machine = &machine;
        sources.readFile = &FakeRead;
        sources.readStreamFile = &FakeRead;
        sources.uname = &FakeUname;
        sources.sysconf = &FakeSysconf;
        sources.programExists = &FakeProgramExists;
        sources.runProgram = &FakeRunProgram;
        sources.interfaceRequest = &FakeInterfaceRequest;
        SetSystemInfoSources(&sources);
    }
    void TearDown() override
    {
        SetSystemInfoSources(nullptr);
        g_Machine = nullptr;
    }
    // Forgets the kept answers after the machine changed.
    void Reload() { SetSystemInfoSources(&sources); }

    FakeMachine machine;
    SystemInfoSources sources{};
};

const FakeInterface kEthernet = {"eth0", IFF_UP | IFF_BROADCAST | IFF_RUNNING, false, false, ARPHRD_ETHER,
                                 {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
const FakeInterface kBareLoopback = {"lo", IFF_LOOPBACK, false, false, ARPHRD_LOOPBACK, {}};
const FakeInterface kActiveLoopback = {"lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, false, false, ARPHRD_LOOPBACK, {}};
const FakeInterface kDown = {"dummy0", 0, false, false, ARPHRD_ETHER, {1, 2, 3, 4, 5, 6}};
const FakeInterface kFlagsFail = {"wlan0", 0, true, false, ARPHRD_ETHER, {9, 9, 9, 9, 9, 9}};
const FakeInterface kHardwareFail = {"tun0", IFF_UP, false, true, ARPHRD_ETHER, {8, 8, 8, 8, 8, 8}};
} // namespace

TEST_F(SystemInfoOnFakeMachine, DeviceIdentifierIsTheTrimmedMachineIdFile)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> files;
        const char* identifier;
    };
    const Case cases[] = {
        {"32 characters and a line feed",
         {{"/etc/machine-id", "0123456789abcdef0123456789abcdef\n"}},
         "0123456789abcdef0123456789abcdef"},
        {"blanks around", {{"/etc/machine-id", " \t\r\nabc\r\n\t "}}, "abc"},
        {"only blanks stays empty", {{"/etc/machine-id", " \n"}}, ""},
        {"the older place", {{"/var/lib/dbus/machine-id", "fedcba\n"}}, "fedcba"},
        {"the first place wins", {{"/etc/machine-id", "first"}, {"/var/lib/dbus/machine-id", "second"}}, "first"},
    };
    machine.interfaces = {kEthernet};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        machine.files = c.files;
        Reload();
        EXPECT_EQ(S(GetDeviceUniqueIdentifier()), c.identifier);
        // Kept: a later change of the file is not seen.
        machine.files["/etc/machine-id"] = "changed";
        EXPECT_EQ(S(GetDeviceUniqueIdentifier()), c.identifier);
    }
}

TEST_F(SystemInfoOnFakeMachine, WithoutMachineIdTheInterfacesAddressesAreDigested)
{
    struct Case
    {
        const char* name;
        std::vector<FakeInterface> interfaces;
        const char* identifier;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"one ethernet", {kEthernet}, "a6fe39765cb17b2c4b64c73e7877755b", {}},
        {"bare loopback and a down interface add nothing",
         {kBareLoopback, kEthernet, kDown},
         "a6fe39765cb17b2c4b64c73e7877755b",
         {}},
        {"an active loopback counts", {kEthernet, kActiveLoopback}, "758a39ea3e6d5be677f7ed02216e52e9", {}},
        {"none qualifying", {kBareLoopback}, "d41d8cd98f00b204e9800998ecf8427e", {}},
        {"no interfaces", {}, "d41d8cd98f00b204e9800998ecf8427e", {}},
        {"failed requests are logged and passed over",
         {kFlagsFail, kEthernet, kHardwareFail},
         "a6fe39765cb17b2c4b64c73e7877755b",
         {"Error getting flags for interface wlan0: ", "Error getting hwaddr for interface tun0: "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvix::test::LogCapture log;
        machine.interfaces = c.interfaces;
        Reload();
        const std::string identifier = S(GetDeviceUniqueIdentifier());
        EXPECT_EQ(identifier, c.identifier);
        EXPECT_EQ(S(GetInterfaceBasedDeviceId()), c.identifier);
        machine.interfaces = {kDown};
        EXPECT_EQ(S(GetDeviceUniqueIdentifier()), identifier) << "kept for the process";
        for (const std::string& error : c.errors)
            EXPECT_TRUE(log.Contains(error)) << log.Text();
        if (c.errors.empty())
        {
            EXPECT_EQ(log.Text(), "");
        }
    }
}

TEST_F(SystemInfoOnFakeMachine, AFailedInterfaceListIsLoggedAndNotKept)
{
    orvix::test::LogCapture log;
    machine.interfaceListFails = true;
    EXPECT_EQ(S(GetDeviceUniqueIdentifier()), "");
    EXPECT_TRUE(log.Contains("Error getting DUID: " + std::string(std::strerror(EPERM)))) << log.Text();
    machine.interfaceListFails = false;
    machine.interfaces = {kEthernet};
    EXPECT_EQ(S(GetDeviceUniqueIdentifier()), "a6fe39765cb17b2c4b64c73e7877755b");
}

TEST_F(SystemInfoOnFakeMachine, ProcessorValuesComeFromTheFirstCpuInfoPairs)
{
    struct Case
    {
        const char* name;
        bool present;
        std::string text;
        int32_t megahertz;
        const char* type;
    };
    const Case cases[] = {
        {"tabs before the colon", true, "processor\t: 0\ncpu MHz\t\t: 1800.000\nmodel name : Some CPU @ 2GHz \n", 1800,
         "Some CPU @ 2GHz"},
        {"first of several processors", true,
         "model name\t: First\ncpu MHz\t\t: 2893.202\n\nmodel name\t: Second\ncpu MHz\t\t: 1000.0\n", 2893, "First"},
        {"key must match exactly", true, "cpu MHz max: 9999\nCPU MHz: 12\nmodel names: x\n", 0, ""},
        {"no value after the colon", true, "cpu MHz:\ncpu MHz: 7\nmodel name:\nmodel name: Late", 7, "Late"},
        {"blanks after the colon are an empty value", true, "cpu MHz: \t\ncpu MHz: 7\n", 0, ""},
        {"last line without line feed", true, "cpu MHz : 3000", 3000, ""},
        {"not a number", true, "cpu MHz : fast\n", 0, ""},
        {"no file", false, "", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        machine.files.clear();
        if (c.present)
            machine.files["/proc/cpuinfo"] = c.text;
        // Read on every call: no reload needed.
        EXPECT_EQ(GetProcessorFrequencyMHz(), c.megahertz);
        EXPECT_EQ(S(GetProcessorType()), c.type);
    }
}

TEST_F(SystemInfoOnFakeMachine, OperatingSystemTextFromUnameAndTheReleaseProgram)
{
    struct Case
    {
        const char* name;
        const char* release;
        const char* machineName;
        bool hasProgram;
        std::string output;
        int exitCode;
        const char* text;
    };
    const Case cases[] = {
        {"no release program", "6.1.0-13-amd64", "x86_64", false, "", 0, "Linux 6.1 unknown 64bit"},
        {"release without dots", "5", "x86_64", false, "", 0, "Linux 5.000 unknown 64bit"},
        {"empty parts dropped", ".4..15.", "x86_64", false, "", 0, "Linux 4.15 unknown 64bit"},
        {"other machine", "4.15.0", "i686", false, "", 0, "Linux 4.15 unknown 32bit"},
        {"release program", "4.15.0", "x86_64", true, "Distributor ID:\tUbuntu\nRelease:\t18.04\n", 0,
         "Linux 4.15 Ubuntu 18.04 64bit"},
        {"program failed", "4.15.0", "x86_64", true, "Distributor ID:\tUbuntu\nRelease:\t18.04\n", 1,
         "Linux 4.15 unknown 64bit"},
        {"keys missing", "4.15.0", "x86_64", true, "Codename:\tbionic\nRelease:\t18.04", 0, "Linux 4.15  18.04 64bit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        machine.SetUname("Linux", c.release, c.machineName);
        machine.hasReleaseProgram = c.hasProgram;
        machine.releaseOutput = c.output;
        machine.releaseExitCode = c.exitCode;
        machine.releaseRuns = 0;
        Reload();
        EXPECT_EQ(S(GetOperatingSystem()), c.text);
        EXPECT_EQ(S(GetOperatingSystem()), c.text);
        EXPECT_EQ(machine.releaseRuns, c.hasProgram ? 1 : 0);
        if (c.hasProgram)
        {
            EXPECT_EQ(machine.releaseArguments, (std::vector<std::string>{"/usr/bin/lsb_release", "--id", "--release"}));
        }
    }
    machine.unameFails = true;
    Reload();
    EXPECT_EQ(S(GetOperatingSystem()), "");
    EXPECT_EQ(S(GetKernelRelease()), "");
    EXPECT_EQ(GetKernelVersionNumber(), -1);
}

TEST_F(SystemInfoOnFakeMachine, KernelReleaseAndVersionNumber)
{
    struct Case
    {
        const char* release;
        int32_t number;
    };
    const Case cases[] = {{"4.15.0", 415}, {"5", 500}, {"6.1.0-13-amd64", 601}, {"3.x", 300}, {".7", 7}, {"", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.release);
        machine.SetUname("Linux", c.release, "x86_64");
        Reload();
        EXPECT_EQ(GetKernelVersionNumber(), c.number);
        EXPECT_EQ(S(GetKernelRelease()), c.release);
    }
}

TEST_F(SystemInfoOnFakeMachine, MemoryAndProcessorCountFromSysconf)
{
    struct Case
    {
        long pages;
        long pageSize;
        long available;
        int32_t memory;
        int32_t usedFromPages;
    };
    const Case cases[] = {
        {8192, 4096, 4096, 64, 16},                            // 32 MiB reads as 64
        {2097152, 4096, 1048576, 8192, 4096},                  // 8 GiB, half free
        {2097152 + 255, 4096, 0, 8192, 0},                     // remainder dropped; nothing free reads 0
        {2097152, 4096, 2097152, 8192, 8192},                  // all free: the total
        {-1, 4096, -1, 64, 0},                                 // unknown counts
        {1L << 40, 4096, 1, INT32_MAX, INT32_MAX},             // beyond 32 bits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pages);
        machine.sysconfValues = {{_SC_PHYS_PAGES, c.pages}, {_SC_PAGESIZE, c.pageSize}, {_SC_AVPHYS_PAGES, c.available}};
        EXPECT_EQ(GetSystemMemoryMB(), c.memory);
        EXPECT_EQ(GetUsedMemoryFromPagesMB(), c.usedFromPages);
    }
    for (const auto& [online, count] : std::vector<std::pair<long, int32_t>>{{8, 8}, {1, 1}, {0, 1}, {-1, 1}})
    {
        machine.sysconfValues = {{_SC_NPROCESSORS_ONLN, online}};
        EXPECT_EQ(GetProcessorCount(), count) << online;
    }
}

TEST(ReadKeyValueLines, SplitsAtTheFirstColonAndTrimsBothParts)
{
    struct Case
    {
        std::string text;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    const Case cases[] = {
        {"a: 1\nb :2", {{"a", "1"}, {"b", "2"}}},
        {" \tkey \t:\t value: with colon \n", {{"key", "value: with colon"}}},
        {"no colon\n:\nempty:\nblank: \t\n", {{"blank", ""}}},
        {":value", {{"", "value"}}},
        {"\n\n", {}},
        {"", {}},
        {std::string("k\0ey: v\0al", 10), {{std::string("k\0ey", 4), std::string("v\0al", 4)}}},
    };
    for (const Case& c : cases)
    {
        std::vector<KeyValueLine> pairs;
        ReadKeyValueLines(c.text.data(), c.text.size(), pairs);
        std::vector<std::pair<std::string, std::string>> read;
        for (const KeyValueLine& pair : pairs)
            read.emplace_back(S(pair.key), S(pair.value));
        EXPECT_EQ(read, c.pairs) << c.text;
    }
}

TEST(SystemInfoTest, ConstantAnswersOfThisPlatform)
{
    EXPECT_EQ(S(GetDeviceModel()), "PC");
    EXPECT_EQ(S(GetOperatingSystemName()), "Linux");
    EXPECT_EQ(GetOperatingSystemFamily(), 3);
    EXPECT_EQ(GetBatteryLevel(), -1.0f);
    EXPECT_EQ(GetBatteryStatus(), 0);
    EXPECT_FALSE(SupportsAccelerometer());
    EXPECT_FALSE(SupportsLocationService());
    EXPECT_FALSE(SupportsVibration());
}

// The system's own sources, on this machine.
TEST(SystemInfoTest, MemorySizeIsThePhysicalMemoryInMegabytes)
{
    struct sysinfo info = {};
    ASSERT_EQ(0, sysinfo(&info));
    const long long expected = static_cast<long long>(info.totalram) * info.mem_unit / (1024 * 1024);
    const int reported = GetSystemMemoryMB();
    EXPECT_GE(reported, 64);
    // Two views of the same pages; they may differ by what the kernel keeps for itself.
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(reported), expected * 0.1 + 1.0);
    EXPECT_GT(GetUsedMemoryMB(), 0);
    EXPECT_LE(GetUsedMemoryMB(), reported);
    EXPECT_GT(GetExecutableSizeMB(), 0) << "test binaries are larger than a megabyte";
}

TEST(SystemInfoTest, TheMachinesOperatingSystemTextComesFromItsKernelAndRelease)
{
    utsname names = {};
    ASSERT_EQ(uname(&names), 0);
    const std::string text = S(GetOperatingSystem());
    EXPECT_EQ(text.rfind(std::string(names.sysname) + " ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "64bit") << text;
    if (access("/usr/bin/lsb_release", X_OK) != 0)
    {
        EXPECT_NE(text.find(" unknown "), std::string::npos) << text;
    }
    else
    {
        EXPECT_EQ(text.find(" unknown "), std::string::npos) << text;
    }
    EXPECT_EQ(S(GetKernelRelease()), names.release);
}

TEST(SystemInfoTest, DeviceIdentifierOfThisMachine)
{
    const std::string identifier = S(GetDeviceUniqueIdentifier());
    EXPECT_EQ(S(GetDeviceUniqueIdentifier()), identifier);
    std::ifstream file("/etc/machine-id");
    std::stringstream contents;
    contents << file.rdbuf();
    std::string trimmed = contents.str();
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' '))
        trimmed.pop_back();
    if (file)
    {
        EXPECT_EQ(identifier, trimmed);
    }
    else if (!std::ifstream("/var/lib/dbus/machine-id"))
    {
        EXPECT_EQ(identifier.size(), 32u) << "the digest of the hardware addresses";
    }
    const std::string fromInterfaces = S(GetInterfaceBasedDeviceId());
    EXPECT_EQ(fromInterfaces.size(), 32u);
    EXPECT_EQ(fromInterfaces.find_first_not_of("0123456789abcdef"), std::string::npos) << fromInterfaces;
}

TEST(SystemInfoTest, DeviceNameIsTheHostName)
{
    char buffer[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(buffer, sizeof(buffer) - 1), 0);
    EXPECT_EQ(S(GetDeviceName()), buffer);
}

TEST(SystemInfoTest, ProcessorValuesOfThisMachine)
{
    std::ifstream file("/proc/cpuinfo");
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    std::vector<KeyValueLine> pairs;
    ReadKeyValueLines(text.data(), text.size(), pairs);
    ASSERT_FALSE(pairs.empty()) << "/proc/cpuinfo is read to its end though it reports size 0";
    const std::string type = S(GetProcessorType());
    if (text.find("model name") != std::string::npos)
    {
        EXPECT_FALSE(type.empty());
        EXPECT_NE(text.find(type), std::string::npos) << type;
    }
    if (text.find("cpu MHz") != std::string::npos)
    {
        EXPECT_GT(GetProcessorFrequencyMHz(), 0);
    }
}
