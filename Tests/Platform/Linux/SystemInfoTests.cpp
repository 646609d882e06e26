#include "Platform/Linux/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include <cctype>
#include <cstring>

TEST(SystemInfoTest, MemorySizeIsThePhysicalMemoryInMegabytes)
{
    struct sysinfo info = {};
    ASSERT_EQ(0, sysinfo(&info));
    const long long expected = static_cast<long long>(info.totalram) * info.mem_unit / (1024 * 1024);
    const int reported = GetSystemMemorySizeMB();
    EXPECT_GE(reported, 64);
    // Two views of the same pages; they may differ by what the kernel keeps for itself.
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(reported), expected * 0.1 + 1.0);
}

TEST(SystemInfoTest, ProcessorCountIsAtLeastOne)
{
    EXPECT_GE(GetProcessorCount(), 1);
}

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

TEST(SystemInfoTest, CpuInfoValuesAreTheFirstLineWithTheKey)
{
    const std::string two = "processor\t: 0\nmodel name\t: First CPU @ 2.20GHz \ncpu MHz\t\t: 2199.998\n\n"
                            "processor\t: 1\nmodel name\t: Second\ncpu MHz\t\t: 800.000\n";
    struct Case
    {
        std::string text;
        const char* key;
        const char* expected;
    } cases[] = {
        {two, "model name", "First CPU @ 2.20GHz"},
        {two, "cpu MHz", "2199.998"},
        {two, "flags", ""},
        {"model name", "model name", ""},
        {"model name:", "model name", ""},
        {"model name  :  x", "model name", "x"},
        {"model names: no\nmodel name: yes", "model name", "yes"},
        {"xmodel name: no", "model name", ""},
        {"", "model name", ""},
        {"cpu MHz: 1\r\n", "cpu MHz", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FindCpuInfoValue(c.text.data(), c.text.size(), c.key)), c.expected) << c.text;
}

TEST(SystemInfoTest, LeadingDecimalsDropTheFractionAndNeverOverflow)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"2199.998", 2199}, {"800", 800}, {"", 0}, {"x12", 0}, {"-5", 0}, {"99999999999999", INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLeadingDecimal(c.text, std::strlen(c.text)), c.expected) << c.text;
}

TEST(SystemInfoTest, OperatingSystemTextNamesKernelDistributionAndWordSize)
{
    struct Case
    {
        const char* kernelName;
        const char* release;
        const char* distribution;
        const char* machine;
        const char* expected;
    } cases[] = {
        {"Linux", "6.1.0-13-amd64", "Debian 12", "x86_64", "Linux 6.1 Debian 12 64bit"},
        {"Linux", "6.18.44-fc-v2633", "unknown", "x86_64", "Linux 6.18 unknown 64bit"},
        {"Linux", "5", "Debian 12", "i686", "Linux 5. Debian 12 32bit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FormatOperatingSystemText(c.kernelName, c.release, c.distribution, c.machine)), c.expected);

    struct Lines
    {
        std::string text;
        const char* expected;
    } lines[] = {
        {"Debian\n12\n", "Debian 12"}, {"", "unknown"}, {"\n \n", "unknown"}, {" Ubuntu \r\n22.04", "Ubuntu 22.04"},
    };
    for (const Lines& c : lines)
        EXPECT_EQ(S(JoinReleaseLines(c.text.data(), c.text.size())), c.expected) << c.text;
}

TEST(SystemInfoTest, TheMachinesOperatingSystemTextComesFromItsKernelAndRelease)
{
    utsname names = {};
    ASSERT_EQ(uname(&names), 0);
    const std::string text = S(GetOperatingSystemText());
    EXPECT_EQ(text.rfind(std::string(names.sysname) + " ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "64bit") << text;
    if (access("/usr/bin/lsb_release", X_OK) != 0)
    {
        EXPECT_NE(text.find(" unknown "), std::string::npos) << text;
    }
    EXPECT_EQ(S(GetOperatingSystemText()), text);
}

TEST(SystemInfoTest, DeviceIdentifierIsTheTrimmedMachineIdAndStable)
{
    EXPECT_EQ(S(TrimIdentifierText(" \t0123abcd\r\n", 12)), "0123abcd");
    EXPECT_EQ(S(TrimIdentifierText(" \n", 2)), "");
    const std::string identifier = S(GetDeviceUniqueIdentifier());
    EXPECT_FALSE(identifier.empty());
    EXPECT_EQ(S(GetDeviceUniqueIdentifier()), identifier);
    std::ifstream file("/etc/machine-id");
    std::stringstream contents;
    contents << file.rdbuf();
    std::string trimmed = contents.str();
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    if (file && !trimmed.empty())
    {
        EXPECT_EQ(identifier, trimmed);
    }
    else if (!std::ifstream("/var/lib/dbus/machine-id"))
    {
        EXPECT_EQ(identifier.size(), 32u) << "the digest of the hardware addresses";
    }
}

TEST(SystemInfoTest, DeviceNameIsTheHostName)
{
    char buffer[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(buffer, sizeof(buffer) - 1), 0);
    EXPECT_EQ(S(GetDeviceName()), buffer);
}

TEST(SystemInfoTest, ProcessorTypeAndFrequencyComeFromCpuInfo)
{
    std::ifstream file("/proc/cpuinfo");
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    EXPECT_EQ(S(GetProcessorType()), S(FindCpuInfoValue(text.data(), text.size(), "model name")));
    const EngineString megahertz = FindCpuInfoValue(text.data(), text.size(), "cpu MHz");
    EXPECT_EQ(GetProcessorFrequencyMHz(), ParseLeadingDecimal(megahertz.c_str(), megahertz.size()));
}
} // namespace
