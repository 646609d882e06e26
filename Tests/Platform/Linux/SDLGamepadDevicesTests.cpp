// Game controllers attached as SDL's virtual joysticks and fed through the
// event pump with the native input switch on, the native input system's
// deliveries recorded; USB names from a small database file.
#include "Platform/Linux/SDLGamepadDevices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Linux/SDLEventPump.h"
#include "Platform/Linux/SDLGamepadMapping.h"
#include "Platform/Linux/SDLInputDevices.h"
#include "Platform/Linux/SDLKeyCodeMaps.h"
#include "Platform/Linux/UsbIdNames.h"
#include "Tests/Platform/Linux/SDLInputTestSupport.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::AddSDLEvent;
using orvix::test::EngineMessageCapture;
using orvix::test::NativeEventRecord;
using orvix::test::NativeInputRecorder;
using orvix::test::OffscreenSDL;
using orvix::test::TemporaryFolder;

std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

constexpr const char* kDatabase = "045e  Microsoft Corp.\n"
                                  "\t028e  Xbox360 Controller\n"
                                  "054c  Sony Corp.\n";

// SDL on its offscreen driver, the native input system recorded and its
// switch on, no input manager; USB names read from the file written here.
class SDLGamepadDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_SDL.started) << SDL_GetError();
        ResetSDLInputState();
        ClearUsbNames();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDLInputSwitches switches;
        switches.enableNativeBackends = true;
        InitSDLInput(&switches);
        m_Native.Deliver();
        m_Native.descriptors.clear();
    }
    void TearDown() override
    {
        for (int32_t index : m_VirtualJoysticks)
            SDL_JoystickDetachVirtual(index);
        ProcessSDLEvents();
        ShutdownSDLInput();
        ResetSDLInputState();
        ClearUsbNames();
    }

    void UseDatabase(const char* text)
    {
        ClearUsbNames();
        ASSERT_TRUE(LoadUsbIdDatabase(EngineString(m_Folder.WriteFile("usb.ids", text).c_str())));
    }

    // A virtual controller reporting the IDs of a common wired pad; its device index.
    int32_t AttachController(uint16_t vendor = 0x045e, uint16_t product = 0x028e)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = vendor;
        desc.product_id = product;
        const int32_t index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0)
            m_VirtualJoysticks.push_back(index);
        return index;
    }
    void DetachController(int32_t index)
    {
        SDL_JoystickDetachVirtual(index);
        std::erase(m_VirtualJoysticks, index);
    }

    // SDL's queue through the pump, then one delivery.
    std::vector<NativeEventRecord> PumpAndDeliver()
    {
        ProcessSDLEvents();
        return m_Native.Deliver();
    }

    static std::string ExpectedDescriptor(const char* product, const char* manufacturer, int32_t versionNumber,
                                          int32_t instance)
    {
        char text[512];
        std::snprintf(text, sizeof text,
                      "{\"interface\":\"SDL\",\"type\":\"Gamepad\",\"product\":\"%s\",\"manufacturer\":\"%s\","
                      "\"serial\":\"\",\"version\":\"%d\",\"sdlJoystickID\":%d}",
                      product, manufacturer, versionNumber, instance);
        return text;
    }
    static int32_t GuidVersion(int32_t index)
    {
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        return static_cast<int16_t>(guid.data[12] | guid.data[13] << 8);
    }

    static SDL_Event DeviceEvent(uint32_t type, int32_t which)
    {
        SDL_Event event{};
        event.type = type;
        event.cdevice.which = which;
        return event;
    }

    OffscreenSDL m_SDL;
    NativeInputRecorder m_Native;
    TemporaryFolder m_Folder;
    std::vector<int32_t> m_VirtualJoysticks;
};

TEST_F(SDLGamepadDevicesTest, AnAttachedControllerIsDescribedWithItsUsbNamesAndInstance)
{
    UseDatabase(kDatabase);
    const int32_t index = AttachController();
    ASSERT_GE(index, 0) << SDL_GetError();
    const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
    EXPECT_TRUE(PumpAndDeliver().empty());
    ASSERT_EQ(m_Native.descriptors.size(), 1u);
    EXPECT_EQ(m_Native.descriptors[0],
              ExpectedDescriptor("Xbox360 Controller", "Microsoft Corp.", GuidVersion(index), instance));
    const SDLGamepadDevice* device = FindSDLGamepadDevice(instance);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->nativeDeviceID, GetSDLKeyboardDeviceId() + 1);
    EXPECT_EQ(GetSDLGamepadDeviceCount(), 1u);
}

TEST_F(SDLGamepadDevicesTest, AProductTheDatabaseLacksIsNamedBySDL)
{
    UseDatabase(kDatabase);
    const int32_t index = AttachController(0x054c, 0x0bad);
    ASSERT_GE(index, 0) << SDL_GetError();
    const std::string sdlName = SDL_GameControllerNameForIndex(index);
    ASSERT_FALSE(sdlName.empty());
    PumpAndDeliver();
    ASSERT_EQ(m_Native.descriptors.size(), 1u);
    EXPECT_EQ(m_Native.descriptors[0],
              ExpectedDescriptor(sdlName.c_str(), "Sony Corp.", GuidVersion(index),
                                 SDL_JoystickGetDeviceInstanceID(index)));
}

TEST_F(SDLGamepadDevicesTest, TheSameInstanceAddedTwiceIsOneDeviceReconnected)
{
    UseDatabase(kDatabase);
    const int32_t index = AttachController();
    ASSERT_GE(index, 0) << SDL_GetError();
    PumpAndDeliver();
    const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
    const SDLGamepadDevice* device = FindSDLGamepadDevice(instance);
    ASSERT_NE(device, nullptr);
    const int32_t id = device->nativeDeviceID;

    AddSDLEvent(DeviceEvent(SDL_CONTROLLERDEVICEADDED, index));
    const std::vector<NativeEventRecord> events = PumpAndDeliver();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kNativeEventReconnect);
    EXPECT_EQ(events[0].deviceId, id);
    EXPECT_EQ(m_Native.descriptors.size(), 1u) << "no second descriptor";
    EXPECT_EQ(GetSDLGamepadDeviceCount(), 1u);
    EXPECT_EQ(FindSDLGamepadDevice(instance), device);
    EXPECT_EQ(AddSDLGamepadDevice(orvix::test::AsEventRecord(DeviceEvent(SDL_CONTROLLERDEVICEADDED, index))), id);
}

TEST_F(SDLGamepadDevicesTest, AxesAndButtonsBecomeControlsOfTheDevice)
{
    const int32_t index = AttachController();
    ASSERT_GE(index, 0) << SDL_GetError();
    PumpAndDeliver();
    const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
    const SDLGamepadDevice* device = FindSDLGamepadDevice(instance);
    ASSERT_NE(device, nullptr);

    const struct
    {
        uint32_t type;
        uint8_t input;
        int16_t value;
        int32_t control;
        int32_t intValue;
        double floatValue;
    } cases[] = {
        {SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTX, -32768, 0, -32768, -1.0},
        {SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTY, 32767, 1, 32767, 32767.0 / 32768.0},
        {SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_RIGHTY, 0, 3, 0, 0.0},
        {SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384, 5, 16384, 0.5},
        {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, 0, 6, 1, 1.0},
        {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 17, 1, 1.0},
        {SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 17, 0, 0.0},
        {SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 20, 0, 0.0},
    };
    // Two seconds old at the first event, so a time taken now would stand out.
    uint32_t stamp = SDL_GetTicks() - 2000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.control);
        SDL_Event event{};
        event.type = c.type;
        if (c.type == SDL_CONTROLLERAXISMOTION)
        {
            event.caxis.timestamp = stamp;
            event.caxis.which = instance;
            event.caxis.axis = c.input;
            event.caxis.value = c.value;
        }
        else
        {
            event.cbutton.timestamp = stamp;
            event.cbutton.which = instance;
            event.cbutton.button = c.input;
            // The event type says pressed or released, not the state byte.
            event.cbutton.state = SDL_PRESSED;
        }
        AddSDLEvent(event);
        const double before = SDLTimeStampToSeconds(stamp);
        const std::vector<NativeEventRecord> events = PumpAndDeliver();
        const double after = SDLTimeStampToSeconds(stamp);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, kNativeEventControl);
        EXPECT_EQ(events[0].deviceId, device->nativeDeviceID);
        // SDL's clock counts whole milliseconds.
        EXPECT_GE(events[0].time, before - 0.002);
        EXPECT_LE(events[0].time, after + 0.002);
        EXPECT_EQ(events[0].At<int32_t>(20), c.control);
        EXPECT_EQ(events[0].At<int32_t>(24), c.intValue);
        EXPECT_EQ(events[0].At<double>(28), c.floatValue);
        stamp += 250;
    }
    EXPECT_LT(32767.0f / 32768.0f, 1.0f);

    // Another instance has no device: nothing is sent for it.
    SDL_Event stranger{};
    stranger.type = SDL_CONTROLLERBUTTONDOWN;
    stranger.cbutton.which = instance + 100;
    AddSDLEvent(stranger);
    stranger.type = SDL_CONTROLLERAXISMOTION;
    stranger.caxis.which = instance + 100;
    AddSDLEvent(stranger);
    EXPECT_TRUE(PumpAndDeliver().empty());
}

TEST_F(SDLGamepadDevicesTest, RemovalDisconnectsAndPluggingInAgainMakesANewDevice)
{
    const int32_t index = AttachController();
    ASSERT_GE(index, 0) << SDL_GetError();
    PumpAndDeliver();
    const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
    const int32_t firstId = FindSDLGamepadDevice(instance)->nativeDeviceID;

    // The input clock reads 0 at its first call: the removal's stamp lies
    // between readings taken around it.
    const double before = GetNativeInputTime();
    DetachController(index);
    const std::vector<NativeEventRecord> removed = PumpAndDeliver();
    const double after = GetNativeInputTime();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].type, kNativeEventDisconnect);
    EXPECT_EQ(removed[0].deviceId, firstId);
    EXPECT_GE(removed[0].time, before) << "stamped now";
    EXPECT_LE(removed[0].time, after) << "stamped now";
    EXPECT_NE(FindSDLGamepadDevice(instance), nullptr) << "kept after removal";

    const int32_t again = AttachController();
    ASSERT_GE(again, 0) << SDL_GetError();
    PumpAndDeliver();
    const int32_t secondInstance = SDL_JoystickGetDeviceInstanceID(again);
    EXPECT_NE(secondInstance, instance);
    const SDLGamepadDevice* second = FindSDLGamepadDevice(secondInstance);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->nativeDeviceID, firstId + 1);
    EXPECT_EQ(GetSDLGamepadDeviceCount(), 2u);
    ASSERT_EQ(m_Native.descriptors.size(), 2u);

    // A removal of an unknown instance reports nothing.
    AddSDLEvent(DeviceEvent(SDL_CONTROLLERDEVICEREMOVED, secondInstance + 100));
    EXPECT_TRUE(PumpAndDeliver().empty());
}

TEST_F(SDLGamepadDevicesTest, WithoutTheNativeSwitchNoDeviceIsMade)
{
    ResetSDLInputState();
    InitSDLInput(nullptr);
    const int32_t index = AttachController();
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(PumpAndDeliver().empty());
    EXPECT_TRUE(m_Native.descriptors.empty());
    EXPECT_EQ(GetSDLGamepadDeviceCount(), 0u);
}

TEST_F(SDLGamepadDevicesTest, ADeviceIndexThatIsNoControllerIsNotReported)
{
    for (const int32_t index : {-1, 57})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(AddSDLGamepadDevice(orvix::test::AsEventRecord(DeviceEvent(SDL_CONTROLLERDEVICEADDED, index))), 0);
    }
    EXPECT_TRUE(m_Native.Deliver().empty());
    EXPECT_TRUE(m_Native.descriptors.empty());
    EXPECT_EQ(GetSDLGamepadDeviceCount(), 0u);
}

TEST_F(SDLGamepadDevicesTest, DeviceCommandsAnswerNothingAndShutdownLeavesNoDeviceBehind)
{
    UseDatabase(kDatabase);
    const int32_t index = AttachController();
    ASSERT_GE(index, 0) << SDL_GetError();
    PumpAndDeliver();
    const int32_t id = FindSDLGamepadDevice(SDL_JoystickGetDeviceInstanceID(index))->nativeDeviceID;
    EngineString text("stale");
    EXPECT_FALSE(GetNativeDeviceControlConfiguration(id, 3, text));
    EXPECT_TRUE(text.empty()) << "emptied, since SDL has a mapping";
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(SendNativeDeviceOutput(id, 1, data, sizeof data), 0);

    ShutdownSDLInput();
    EXPECT_EQ(GetSDLGamepadDeviceCount(), 0u);
    EXPECT_EQ(GetUsbVendorNameCount(), 0u);
    EXPECT_EQ(GetUsbProductNameCount(), 0u);
    // The freed device is out of the native input system's reach.
    text = "kept";
    EXPECT_FALSE(GetNativeDeviceControlConfiguration(id, 3, text));
    EXPECT_EQ(S(text), "kept");
    EXPECT_EQ(SendNativeDeviceOutput(id, 1, data, sizeof data), 0);
    EXPECT_TRUE(m_Native.Deliver().empty()) << "the native input system is not told";
}

TEST_F(SDLGamepadDevicesTest, TheMappingIsDescribedFromSDLAndANewOneReachesSDL)
{
    const int32_t index = AttachController();
    ASSERT_GE(index, 0) << SDL_GetError();
    PumpAndDeliver();
    SDLGamepadDevice* device = FindSDLGamepadDevice(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(device, nullptr);

    EngineString described;
    ASSERT_TRUE(device->DescribeMapping(described));
    const GamepadMappingPtr parsed = ParseGamepadMapping(described);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(S(WriteGamepadMapping(*parsed)), S(described)) << "written in the field order, every field";
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(device->controller,
                                                                                 SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON);
    EXPECT_EQ(S(parsed->a), "b" + std::to_string(bind.value.button));

    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(device->controller)), guid,
                              sizeof guid);
    const std::string json = std::string("{\"guid\":\"") + guid +
                             "\",\"name\":\"Swapped Pad\",\"a\":\"b1\",\"b\":\"b0\",\"x\":\"b2\",\"leftx\":\"a0\"}";
    ASSERT_TRUE(device->ApplyMapping(EngineString(json.c_str())));
    EXPECT_STREQ(SDL_GameControllerName(device->controller), "Swapped Pad");
    EXPECT_EQ(SDL_GameControllerGetBindForButton(device->controller, SDL_CONTROLLER_BUTTON_A).value.button, 1);
    EXPECT_EQ(SDL_GameControllerGetBindForButton(device->controller, SDL_CONTROLLER_BUTTON_B).value.button, 0);
    EXPECT_EQ(SDL_GameControllerGetBindForButton(device->controller, SDL_CONTROLLER_BUTTON_Y).bindType,
              SDL_CONTROLLER_BINDTYPE_NONE);

    EngineMessageCapture capture;
    EXPECT_FALSE(device->ApplyMapping(EngineString("{\"guid\":")));
    EXPECT_EQ(capture.CountStartingWith("Error parsing SDL gamepad configuration JSON"), 1);
    EXPECT_STREQ(SDL_GameControllerName(device->controller), "Swapped Pad") << "nothing reached SDL";
}

TEST_F(SDLGamepadDevicesTest, ADeviceWithoutAControllerHasNoMapping)
{
    SDLGamepadDevice device;
    EngineString text("kept");
    EXPECT_FALSE(device.DescribeMapping(text));
    EXPECT_FALSE(device.GetControlConfiguration(0, text));
    EXPECT_EQ(S(text), "kept");
    EXPECT_EQ(device.SendOutput(0, nullptr, 0), 0);
}
} // namespace
