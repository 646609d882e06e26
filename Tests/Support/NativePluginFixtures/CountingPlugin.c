/* A native plug-in that exports every entry the loader looks for and counts
   the calls it receives; the tests read the counts through its Fixture*
   functions. It finds the graphics interface and registers a device-event
   callback, which it takes back when unloaded. */
#include <stdint.h>

typedef struct
{
    uint64_t high;
    uint64_t low;
} Guid;

typedef struct
{
    void* (*getInterface)(const Guid* guid);
    void (*registerInterface)(const Guid* guid, void* pointer);
    void* (*getInterfaceSplit)(uint64_t high, uint64_t low);
    void (*registerInterfaceSplit)(uint64_t high, uint64_t low, void* pointer);
} Registry;

typedef struct
{
    int32_t (*getRenderer)(void);
    void (*registerDeviceEventCallback)(void (*callback)(int eventType));
    void (*unregisterDeviceEventCallback)(void (*callback)(int eventType));
    int32_t (*reserveEventIDRange)(int32_t count);
} Graphics;

static int g_Loads;
static int g_Unloads;
static void* g_GraphicsByAddress;
static void* g_GraphicsSplit;
static Graphics* g_Graphics;
static int g_RendererAtLoad = -1;
static int g_DeviceCalls;
static int g_LastRenderer = -1;
static int g_LastEvent = -1;
static int g_NullRendererInitializeCalls;
static int g_RenderEvents;
static int g_LastRenderEventID = -1;
static int g_CallbackEvents;
static int g_LastCallbackEvent = -1;
static int g_EffectDefinition;

static void OnDeviceEvent(int eventType)
{
    ++g_CallbackEvents;
    g_LastCallbackEvent = eventType;
}

void OrvixPluginLoad(Registry* registry)
{
    static const Guid graphics = {0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};
    ++g_Loads;
    if (registry == 0)
        return;
    g_GraphicsByAddress = registry->getInterface(&graphics);
    g_GraphicsSplit = registry->getInterfaceSplit(graphics.high, graphics.low);
    g_Graphics = (Graphics*)g_GraphicsSplit;
    if (g_Graphics != 0)
    {
        g_RendererAtLoad = g_Graphics->getRenderer();
        g_Graphics->registerDeviceEventCallback(&OnDeviceEvent);
    }
}

void OrvixPluginUnload(void)
{
    ++g_Unloads;
    if (g_Graphics != 0)
        g_Graphics->unregisterDeviceEventCallback(&OnDeviceEvent);
}

void OrvixSetGraphicsDevice(void* device, int32_t renderer, int32_t eventType)
{
    (void)device;
    ++g_DeviceCalls;
    g_LastRenderer = renderer;
    g_LastEvent = eventType;
    if (renderer == 4 && eventType == 0)
        ++g_NullRendererInitializeCalls;
}

void OrvixRenderEvent(int32_t eventID)
{
    ++g_RenderEvents;
    g_LastRenderEventID = eventID;
}

int32_t OrvixGetAudioEffectDefinitions(void** definitions)
{
    *definitions = &g_EffectDefinition;
    return 2;
}

void OrvixRenderingExtEvent(uint32_t event, void* data)
{
    (void)event;
    (void)data;
}

uint32_t OrvixRenderingExtQuery(uint32_t query)
{
    (void)query;
    return 0;
}

int FixtureLoads(void) { return g_Loads; }
int FixtureUnloads(void) { return g_Unloads; }
void* FixtureGraphicsByAddress(void) { return g_GraphicsByAddress; }
void* FixtureGraphicsSplit(void) { return g_GraphicsSplit; }
int FixtureRendererAtLoad(void) { return g_RendererAtLoad; }
int FixtureDeviceCalls(void) { return g_DeviceCalls; }
int FixtureLastRenderer(void) { return g_LastRenderer; }
int FixtureLastEvent(void) { return g_LastEvent; }
int FixtureNullRendererInitializeCalls(void) { return g_NullRendererInitializeCalls; }
int FixtureRenderEvents(void) { return g_RenderEvents; }
int FixtureLastRenderEventID(void) { return g_LastRenderEventID; }
int FixtureCallbackEvents(void) { return g_CallbackEvents; }
int FixtureLastCallbackEvent(void) { return g_LastCallbackEvent; }
void* FixtureEffectDefinition(void) { return &g_EffectDefinition; }
void (*FixtureDeviceEventCallback(void))(int) { return &OnDeviceEvent; }
