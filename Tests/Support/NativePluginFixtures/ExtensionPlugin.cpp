// A native plug-in that uses the engine's interfaces the way a real one does:
// it registers an interface of its own (twice, under one identifier), takes
// the graphics interface, registers device-event callbacks and reserves event
// identifiers when the test asks, answers rendering-extension queries and, as
// a shader-compiler extension, declares a keyword and masks when configured.
// Built twice: FIXTURE_KEYWORD names the keyword it reserves; without it the
// plug-in declares masks only.
#include <cstdint>

// The engine's configuration object as a plug-in sees it, under the engine's
// name as a plug-in's header gives it (type checks of the object compare the
// names). Outside the anonymous namespace: with internal linkage the compiler
// may take the class as having no implementation anywhere and bind the calls
// to its pure slots.
class ShaderCompilerExtensionConfigInterface
{
public:
    virtual ~ShaderCompilerExtensionConfigInterface() = default;
    virtual void ReserveKeyword(const char* name) = 0;
    virtual void AddProgramTypes(uint32_t mask) = 0;
    virtual void AddShaderStages(uint32_t mask) = 0;
};

namespace
{
struct Guid
{
    uint64_t high;
    uint64_t low;
};

struct Registry
{
    void* (*getInterface)(const Guid* guid);
    void (*registerInterface)(const Guid* guid, void* pointer);
    void* (*getInterfaceSplit)(uint64_t high, uint64_t low);
    void (*registerInterfaceSplit)(uint64_t high, uint64_t low, void* pointer);
};

using DeviceEventCallback = void (*)(int eventType);

struct Graphics
{
    int32_t (*getRenderer)();
    void (*registerDeviceEventCallback)(DeviceEventCallback callback);
    void (*unregisterDeviceEventCallback)(DeviceEventCallback callback);
    int32_t (*reserveEventIDRange)(int32_t count);
};

const Guid kGraphicsGuid = {0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};
const Guid kOwnGuid = {0xF1C7A5E000000001ULL, 0x00000000000000F2ULL};

Registry* g_Registry = nullptr;
Graphics* g_Graphics = nullptr;
void* g_GraphicsByAddress = nullptr;
void* g_GraphicsSplit = nullptr;
int g_FirstTable = 1;
int g_SecondTable = 2;
void* g_OwnInterfaceAfterLoad = nullptr;
int g_DeviceEvents = 0;
int g_LastDeviceEvent = -1;
uint32_t g_QueryAnswer = 0;
int g_Queries = 0;
int g_RenderingEvents = 0;
int g_ConfigureEvents = 0;

void OnDeviceEvent(int eventType)
{
    ++g_DeviceEvents;
    g_LastDeviceEvent = eventType;
}
} // namespace

extern "C"
{
    __attribute__((visibility("default"))) void OrvixPluginLoad(Registry* registry)
    {
        g_Registry = registry;
        if (registry == nullptr)
            return;
        g_GraphicsByAddress = registry->getInterface(&kGraphicsGuid);
        g_GraphicsSplit = registry->getInterfaceSplit(kGraphicsGuid.high, kGraphicsGuid.low);
        g_Graphics = static_cast<Graphics*>(g_GraphicsByAddress);
        registry->registerInterface(&kOwnGuid, &g_FirstTable);
        registry->registerInterfaceSplit(kOwnGuid.high, kOwnGuid.low, &g_SecondTable);
        g_OwnInterfaceAfterLoad = registry->getInterfaceSplit(kOwnGuid.high, kOwnGuid.low);
    }

    __attribute__((visibility("default"))) void OrvixRenderingExtEvent(uint32_t, void*)
    {
        ++g_RenderingEvents;
    }

    __attribute__((visibility("default"))) uint32_t OrvixRenderingExtQuery(uint32_t)
    {
        ++g_Queries;
        return g_QueryAnswer;
    }

    __attribute__((visibility("default"))) void OrvixShaderCompilerExtEvent(uint32_t event, void* data)
    {
        if (event != 4 || data == nullptr)
            return;
        ++g_ConfigureEvents;
        ShaderCompilerExtensionConfigInterface* config = static_cast<ShaderCompilerExtensionConfigInterface*>(data);
#ifdef FIXTURE_KEYWORD
        config->ReserveKeyword(FIXTURE_KEYWORD);
        config->ReserveKeyword(nullptr);
        config->AddProgramTypes(1u << 5);
        config->AddShaderStages(1u << 1);
#else
        config->AddProgramTypes(0xFFFFFFFFu);
        config->AddShaderStages(0x3Fu);
#endif
    }

    __attribute__((visibility("default"))) void* FixtureGraphicsByAddress()
    {
        return g_GraphicsByAddress;
    }
    __attribute__((visibility("default"))) void* FixtureGraphicsSplit()
    {
        return g_GraphicsSplit;
    }
    __attribute__((visibility("default"))) void* FixtureFirstTable()
    {
        return &g_FirstTable;
    }
    __attribute__((visibility("default"))) void* FixtureOwnInterfaceAfterLoad()
    {
        return g_OwnInterfaceAfterLoad;
    }
    __attribute__((visibility("default"))) uint64_t FixtureOwnGuidHigh()
    {
        return kOwnGuid.high;
    }
    __attribute__((visibility("default"))) uint64_t FixtureOwnGuidLow()
    {
        return kOwnGuid.low;
    }
    __attribute__((visibility("default"))) int FixtureRenderer()
    {
        return g_Graphics != nullptr ? g_Graphics->getRenderer() : -1;
    }
    __attribute__((visibility("default"))) void FixtureRegisterDeviceCallback()
    {
        if (g_Graphics != nullptr)
            g_Graphics->registerDeviceEventCallback(&OnDeviceEvent);
    }
    __attribute__((visibility("default"))) void FixtureRegisterNullDeviceCallback()
    {
        if (g_Graphics != nullptr)
            g_Graphics->registerDeviceEventCallback(nullptr);
    }
    __attribute__((visibility("default"))) void FixtureUnregisterDeviceCallback()
    {
        if (g_Graphics != nullptr)
            g_Graphics->unregisterDeviceEventCallback(&OnDeviceEvent);
    }
    __attribute__((visibility("default"))) DeviceEventCallback FixtureDeviceEventCallback()
    {
        return &OnDeviceEvent;
    }
    __attribute__((visibility("default"))) int FixtureDeviceEvents()
    {
        return g_DeviceEvents;
    }
    __attribute__((visibility("default"))) int FixtureLastDeviceEvent()
    {
        return g_LastDeviceEvent;
    }
    __attribute__((visibility("default"))) int32_t FixtureReserveEventIDRange(int32_t count)
    {
        return g_Graphics != nullptr ? g_Graphics->reserveEventIDRange(count) : -1;
    }
    __attribute__((visibility("default"))) void FixtureSetQueryAnswer(uint32_t answer)
    {
        g_QueryAnswer = answer;
    }
    __attribute__((visibility("default"))) int FixtureQueries()
    {
        return g_Queries;
    }
    __attribute__((visibility("default"))) int FixtureRenderingEvents()
    {
        return g_RenderingEvents;
    }
    __attribute__((visibility("default"))) int FixtureConfigureEvents()
    {
        return g_ConfigureEvents;
    }
}
