#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"

namespace
{
BuiltinResourceManager* g_BuiltinResourceManager = nullptr;
bool g_BuiltinResourcesInitialized = false;

// Persistent type IDs of the classes of the engine's table.
constexpr int32_t kMaterialClassID = 21;
constexpr int32_t kTexture2DClassID = 28;
constexpr int32_t kMeshClassID = 43;
constexpr int32_t kShaderClassID = 48;
constexpr int32_t kComputeShaderClassID = 72;
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr int32_t kMonoScriptClassID = 115;
constexpr int32_t kFontClassID = 128;
constexpr int32_t kSpriteClassID = 213;

// Classes of later subsystems may not have registered yet: their entries then
// carry the placeholder record of the ID, which orders and matches the same.
const TypeRecord* TypeOfClassID(int32_t classID)
{
    if (const TypeRecord* registered = FindTypeByPersistentTypeID(classID))
        return registered;
    return GetOrCreateTypeForPersistentTypeID(classID);
}

// C string order over names that carry their length.
int CompareNames(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const int common = std::memcmp(a, b, std::min(aLength, bLength));
    if (common != 0)
        return common;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// Null orders before every class.
int CompareTypes(const TypeRecord* a, const TypeRecord* b)
{
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    if (a->persistentTypeID == b->persistentTypeID)
        return 0;
    return a->persistentTypeID < b->persistentTypeID ? -1 : 1;
}

bool EntryLess(const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
{
    const int byName = CompareNames(a.name, std::strlen(a.name), b.name, std::strlen(b.name));
    return byName != 0 ? byName < 0 : CompareTypes(a.type, b.type) < 0;
}

// Files and redirects name the built-in file in lower case while the table
// registers it capitalised, and the store names files exactly: the store is
// always asked with the files' spelling, so both reach one file index and a
// stored reference into the file meets the table's object.
EngineString StoreSpellingOf(const EngineString& path)
{
    if (CompareNoCase(path.c_str(), kBuiltinResourcesName) == 0)
        return EngineString(kBuiltinResourcesName);
    return path;
}

void LogNotLoaded(const EngineString& name)
{
    const EngineString message = PrintfToString("The resource %.*s could not be loaded from the resource file!",
                                                static_cast<int>(name.size()), name.c_str());
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

void CreateEntry(void*)
{
    CreateBuiltinResourceManager();
}

void CleanupEntry(void*)
{
    DestroyBuiltinResourceManager();
}

const RegisterRuntimeInitializeAndCleanup s_BuiltinResourceRegistration(&CreateEntry, &CleanupEntry, 0, nullptr);
} // namespace

BuiltinResourceManager::BuiltinResourceManager()
    : m_Entries(kMemResource), m_ResourceFilePath(kMemString), m_Registered(false)
{
}

BuiltinResourceManager::~BuiltinResourceManager() = default;

void BuiltinResourceManager::SetResourceFilePath(const char* path)
{
    m_ResourceFilePath = EngineString(path, std::strlen(path), kMemString);
    m_Registered = true;
}

InstanceID BuiltinResourceManager::RegisterResource(int64_t localIdentifier, const char* name, const TypeRecord* type)
{
    PersistentStore* store = GetPersistentStore();
    const InstanceID id =
        store != nullptr ? store->GetInstanceIDOfPathID(StoreSpellingOf(m_ResourceFilePath), localIdentifier) : 0;
    if (!m_Entries.push_back(BuiltinResourceEntry{name, type, localIdentifier, id}))
        return 0;
    return id;
}

InstanceID BuiltinResourceManager::RegisterScript(int64_t localIdentifier, const char* name)
{
    return RegisterResource(localIdentifier, name, TypeOfClassID(kMonoScriptClassID));
}

InstanceID BuiltinResourceManager::RegisterShader(int64_t localIdentifier, const char* name, const char* shaderName)
{
    (void)shaderName;
    return RegisterResource(localIdentifier, name, TypeOfClassID(kShaderClassID));
}

void BuiltinResourceManager::SortEntries()
{
    std::stable_sort(m_Entries.begin(), m_Entries.end(), &EntryLess);
}

InstanceID BuiltinResourceManager::FindInstanceID(const TypeRecord* type, const EngineString& name) const
{
    const BuiltinResourceEntry* found = std::lower_bound(
        m_Entries.begin(), m_Entries.end(), name, [type](const BuiltinResourceEntry& entry, const EngineString& key) {
            const int byName = CompareNames(entry.name, std::strlen(entry.name), key.c_str(), key.size());
            return byName != 0 ? byName < 0 : CompareTypes(entry.type, type) < 0;
        });
    if (found == m_Entries.end() || type == nullptr || found->type == nullptr)
        return 0;
    if (CompareNames(found->name, std::strlen(found->name), name.c_str(), name.size()) != 0 ||
        found->type->persistentTypeID != type->persistentTypeID)
        return 0;
    return found->instanceID;
}

Object* BuiltinResourceManager::GetResource(const TypeRecord* type, const EngineString& name)
{
    // Before registration only the soft-particle texture is looked for, and
    // reported missing.
    if (!m_Registered && std::strcmp(name.c_str(), "Soft.psd") != 0)
        return nullptr;
    const InstanceID id = FindInstanceID(type, name);
    if (id != 0)
    {
        Object* object = FindInObjectRegistry(id);
        if (object == nullptr)
            object = LoadObjectByInstanceID(id);
        if (object != nullptr && object->IsDerivedFrom(type))
            return object;
    }
    LogNotLoaded(name);
    return nullptr;
}

void BuiltinResourceManager::GetAllResources(dynamic_array<Object*>& out)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const BuiltinResourceEntry& entry = m_Entries[i];
        out.push_back(GetResource(entry.type, EngineString(entry.name)));
    }
}

void BuiltinResourceManager::DestroyLoadedResources()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (Object* object = FindInObjectRegistry(m_Entries[i].instanceID))
            DestroySingleObject(object);
    }
    // The storage is kept for a later registration.
    m_Entries.clear();
}

BuiltinResourceManager* GetBuiltinResourceManager()
{
    return g_BuiltinResourceManager;
}

void CreateBuiltinResourceManager()
{
    if (g_BuiltinResourceManager != nullptr)
        return;
    g_BuiltinResourceManager = new (kMemResource, 16, __FILE__, __LINE__) BuiltinResourceManager;
    g_BuiltinResourcesInitialized = false;
}

void DestroyBuiltinResourceManager()
{
    if (g_BuiltinResourceManager == nullptr)
        return;
    g_BuiltinResourceManager->~BuiltinResourceManager();
    FreeMemory(g_BuiltinResourceManager, kMemResource);
    g_BuiltinResourceManager = nullptr;
    g_BuiltinResourcesInitialized = false;
}

bool AreBuiltinResourcesInitialized()
{
    return g_BuiltinResourcesInitialized;
}

Object* GetBuiltinResource(const TypeRecord* type, const EngineString& name)
{
    BuiltinResourceManager* manager = GetBuiltinResourceManager();
    return manager != nullptr ? manager->GetResource(type, name) : nullptr;
}

void InitializeBuiltinResources()
{
    BuiltinResourceManager* manager = GetBuiltinResourceManager();
    if (manager == nullptr)
        return;
    manager->SetResourceFilePath(kBuiltinResourceFilePath);

    const TypeRecord* texture2D = TypeOfClassID(kTexture2DClassID);
    const TypeRecord* mesh = TypeOfClassID(kMeshClassID);
    const TypeRecord* monoBehaviour = TypeOfClassID(kMonoBehaviourClassID);

    // The order of registration is the order in which the store allots the
    // instance IDs.
    manager->RegisterShader(17, "Internal-ErrorShader.shader", "Internal/Error");
    manager->RegisterShader(68, "Internal-Clear.shader", "Internal/Clear");
    manager->RegisterShader(69, "Internal-Colored.shader", "Internal/Colored");
    manager->RegisterResource(10001, "Soft.psd", texture2D);
    manager->RegisterResource(10100, "Arial.ttf", TypeOfClassID(kMaterialClassID));
    manager->RegisterShader(10101, "Font.shader", "Internal/Font");
    manager->RegisterResource(10102, "Arial.ttf", TypeOfClassID(kFontClassID));
    manager->RegisterResource(10103, "Arial.ttf", texture2D);

    static constexpr struct
    {
        int64_t localIdentifier;
        const char* name;
    } kMeshes[] = {{10202, "Cube.fbx"},        {10206, "New-Cylinder.fbx"}, {10207, "New-Sphere.fbx"},
                   {10208, "New-Capsule.fbx"}, {10209, "New-Plane.fbx"},    {10210, "Quad.fbx"},
                   {10211, "icosphere.fbx"},   {10212, "icosahedron.fbx"},  {10213, "pyramid.fbx"},
                   {10200, "Sphere.fbx"},      {10203, "Cylinder.fbx"},     {10204, "Plane.fbx"},
                   {10205, "Capsule.fbx"}};
    for (const auto& entry : kMeshes)
        manager->RegisterResource(entry.localIdentifier, entry.name, mesh);

    manager->RegisterResource(10401, "EscToExit_back.png", texture2D);
    manager->RegisterResource(10402, "EscToExit_text.png", texture2D);
    manager->RegisterResource(10411, "WarningSign.psd", texture2D);
    manager->RegisterResource(10403, "OrvixSplash-cube.png", texture2D);
    manager->RegisterResource(10404, "OrvixSplash-cube.png", TypeOfClassID(kSpriteClassID));
    manager->RegisterResource(11000, "GameSkin/GameSkin.guiskin", monoBehaviour);

    static constexpr const char* kSkinTextures[] = {"GameSkin/box.png",
                                                    "GameSkin/button active.png",
                                                    "GameSkin/button hover.png",
                                                    "GameSkin/button on hover.png",
                                                    "GameSkin/button on.png",
                                                    "GameSkin/button.png",
                                                    "GameSkin/horizontal scrollbar thumb.png",
                                                    "GameSkin/horizontal scrollbar.png",
                                                    "GameSkin/horizontalslider.png",
                                                    "GameSkin/slider thumb active.png",
                                                    "GameSkin/slider thumb.png",
                                                    "GameSkin/slidert humb hover.png",
                                                    "GameSkin/toggle active.png",
                                                    "GameSkin/toggle hover.png",
                                                    "GameSkin/toggle on hover.png",
                                                    "GameSkin/toggle on.png",
                                                    "GameSkin/toggle on active.png",
                                                    "GameSkin/toggle.png",
                                                    "GameSkin/vertical scrollbar thumb.png",
                                                    "GameSkin/vertical scrollbar.png",
                                                    "GameSkin/verticalslider.png",
                                                    "GameSkin/window on.png",
                                                    "GameSkin/window.png",
                                                    "GameSkin/textfield.png",
                                                    "GameSkin/textfield on.png",
                                                    "GameSkin/textfield hover.png"};
    int64_t skinTexture = 11001;
    for (const char* name : kSkinTextures)
        manager->RegisterResource(skinTexture++, name, texture2D);

    static constexpr struct
    {
        int64_t localIdentifier;
        const char* name;
    } kScripts[] = {{11981, "VisualContainerAsset"}, {11982, "IMGUIContainerAsset"}, {11983, "ButtonAsset"},
                    {11984, "ImageAsset"},           {11985, "LabelAsset"},          {11986, "PanelAsset"},
                    {11987, "RepeatButtonAsset"},    {11988, "ScrollerAsset"},       {11989, "ScrollerButtonAsset"},
                    {11990, "ScrollViewAsset"},      {11991, "SliderAsset"},         {11992, "TextFieldAsset"},
                    {11993, "ToggleAsset"},          {11994, "TemplateAsset"},       {11996, "VisualTreeAsset"},
                    {11997, "StyleSheet"},           {11998, "DeveloperConsole"},    {12001, "GUISkin"}};
    for (const auto& entry : kScripts)
        manager->RegisterScript(entry.localIdentifier, entry.name);

    manager->RegisterResource(15000, "VR/OrvixSplash-HolographicTrackingLoss.png", texture2D);
    manager->RegisterScript(13312, "Tile");
    manager->RegisterScript(13313, "TileBase");
    manager->RegisterResource(17000, "internalskinning.compute", TypeOfClassID(kComputeShaderClassID));

    manager->SortEntries();
    g_BuiltinResourcesInitialized = true;
}
