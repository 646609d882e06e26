// The USB ID database read from small files written for each case, and the
// names it gives the IDs inside SDL joystick GUIDs.
#include "Platform/Linux/UsbIdNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Files/FileUtilities.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::TemporaryFolder;

std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

// SDL's GUID layout: vendor at byte 4, product at byte 8, version at byte 12, little-endian.
struct Guid
{
    uint8_t bytes[16] = {};
    Guid(uint16_t vendor, uint16_t product, uint16_t version)
    {
        bytes[0] = 0x03;
        bytes[4] = static_cast<uint8_t>(vendor);
        bytes[5] = static_cast<uint8_t>(vendor >> 8);
        bytes[8] = static_cast<uint8_t>(product);
        bytes[9] = static_cast<uint8_t>(product >> 8);
        bytes[12] = static_cast<uint8_t>(version);
        bytes[13] = static_cast<uint8_t>(version >> 8);
    }
};

struct Names
{
    bool found = false;
    std::string manufacturer;
    std::string product;
    std::string version;
};

class UsbIdNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearUsbNames(); }
    void TearDown() override { ClearUsbNames(); }

    Names LookUp(const std::string& path, const Guid& guid)
    {
        const char* paths[] = {"/nonexistent/usb.ids", path.c_str()};
        EngineString manufacturer("kept");
        EngineString product("kept");
        EngineString version("kept");
        Names names;
        names.found = LookUpUsbNamesIn(paths, 2, guid.bytes, manufacturer, product, version);
        names.manufacturer = S(manufacturer);
        names.product = S(product);
        names.version = S(version);
        return names;
    }

    TemporaryFolder m_Folder;
};

constexpr const char* kDatabase = "# comment  with two spaces\n"
                                  "045e  Microsoft Corp.\n"
                                  "\t028e  Xbox360 Controller\n"
                                  "\t\t0001  an interface line, skipped\n"
                                  "\t0719  Wireless Adapter\n"
                                  "\n"
                                  "054c  Sony Corp.\n"
                                  "\t05c4  DualShock 4\n"
                                  "nospaceshere\n"
                                  "  no id\n"
                                  "x\n"
                                  "1234 one space only\n";

TEST_F(UsbIdNamesTest, VendorProductAndVersionComeFromTheGuid)
{
    const std::string path = m_Folder.WriteFile("usb.ids", kDatabase);
    const struct
    {
        uint16_t vendor, product, version;
        const char* manufacturer;
        const char* productName;
        const char* versionText;
    } cases[] = {
        {0x045e, 0x028e, 0x0114, "Microsoft Corp.", "Xbox360 Controller", "276"},
        {0x054c, 0x05c4, 0x8000, "Sony Corp.", "DualShock 4", "-32768"},
        {0x054c, 0x0719, 0xffff, "Sony Corp.", "Wireless Adapter", "-1"},
        {0xbeef, 0x0001, 0, "", "", "0"},
        {0x1234, 0x028e, 7, "", "Xbox360 Controller", "7"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.versionText);
        const Names names = LookUp(path, Guid(c.vendor, c.product, c.version));
        EXPECT_TRUE(names.found);
        EXPECT_EQ(names.manufacturer, c.manufacturer);
        EXPECT_EQ(names.product, c.productName);
        EXPECT_EQ(names.version, c.versionText);
    }
}

TEST_F(UsbIdNamesTest, LinesWithoutTwoSpacesCommentsAndInterfacesAreSkipped)
{
    ParseUsbIdDatabase(kDatabase, std::char_traits<char>::length(kDatabase));
    // Vendors 045e and 054c; products 028e, 0719 and 05c4: nothing from the other lines.
    EXPECT_EQ(GetUsbVendorNameCount(), 2u);
    EXPECT_EQ(GetUsbProductNameCount(), 3u);
}

TEST_F(UsbIdNamesTest, AProductListedUnderALaterVendorTakesTheLaterName)
{
    const std::string path = m_Folder.WriteFile("usb.ids", "045e  Microsoft Corp.\n"
                                                           "\t028e  Xbox360 Controller\n"
                                                           "1bad  Harmonix Music\n"
                                                           "\t028e  Later Pad\n");
    const Names names = LookUp(path, Guid(0x045e, 0x028e, 0));
    EXPECT_EQ(names.manufacturer, "Microsoft Corp.");
    EXPECT_EQ(names.product, "Later Pad");
}

TEST_F(UsbIdNamesTest, WithoutADatabaseTheTextsStayAsTheyWere)
{
    const Names names = LookUp(m_Folder.PathOf("missing.ids"), Guid(0x045e, 0x028e, 1));
    EXPECT_FALSE(names.found);
    EXPECT_EQ(names.manufacturer, "kept");
    EXPECT_EQ(names.product, "kept");
    EXPECT_EQ(names.version, "kept");
    // A folder of that name is no database either.
    const Names folder = LookUp(m_Folder.Path(), Guid(0x045e, 0x028e, 1));
    EXPECT_FALSE(folder.found);
}

TEST_F(UsbIdNamesTest, TheDatabaseIsReadOnceUntilTheNamesAreCleared)
{
    const std::string path = m_Folder.WriteFile("usb.ids", "045e  First Name\n");
    EXPECT_EQ(LookUp(path, Guid(0x045e, 0, 0)).manufacturer, "First Name");
    m_Folder.WriteFile("usb.ids", "045e  Second Name\n");
    EXPECT_EQ(LookUp(path, Guid(0x045e, 0, 0)).manufacturer, "First Name");
    ClearUsbNames();
    EXPECT_EQ(LookUp(path, Guid(0x045e, 0, 0)).manufacturer, "Second Name");
}

TEST_F(UsbIdNamesTest, AnEmptyDatabaseStillAnswersAndIsLookedForAgainOnlyWhileNothingIsKnown)
{
    const std::string path = m_Folder.WriteFile("usb.ids", "");
    const Names names = LookUp(path, Guid(0x045e, 0x028e, 3));
    EXPECT_TRUE(names.found);
    EXPECT_EQ(names.manufacturer, "");
    EXPECT_EQ(names.product, "");
    EXPECT_EQ(names.version, "3");
    // The lookup left an empty entry for the vendor, so the file is not read again.
    m_Folder.WriteFile("usb.ids", "045e  Late\n");
    EXPECT_EQ(LookUp(path, Guid(0x045e, 0x028e, 3)).manufacturer, "");
}

TEST_F(UsbIdNamesTest, TheSystemDatabaseNamesACommonPadWhenInstalled)
{
    EngineString manufacturer(kMemInput);
    EngineString product(kMemInput);
    EngineString version(kMemInput);
    const bool found = LookUpUsbNames(Guid(0x045e, 0x028e, 0).bytes, manufacturer, product, version);
    bool installed = false;
    for (const char* path : kUsbIdDatabasePaths)
        installed = installed || FileExists(EngineString(path));
    if (!installed)
        GTEST_SKIP() << "no USB ID database on this system";
    EXPECT_TRUE(found);
    EXPECT_NE(S(manufacturer).find("Microsoft"), std::string::npos) << S(manufacturer);
    EXPECT_FALSE(product.empty());
    EXPECT_EQ(S(version), "0");
}
} // namespace
