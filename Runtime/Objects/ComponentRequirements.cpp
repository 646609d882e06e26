#include "Runtime/Objects/ComponentRequirements.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Grouped by the required class; pairs the table repeated are entered once.
const RequireComponentTableEntry kRequireComponentTable[] = {
    {"SpriteRenderer", "Transform"},
    {"Light", "Transform"},
    {"GUIElement", "Transform"},
    {"GUITexture", "Transform"},
    {"Camera", "Transform"},
    {"BillboardRenderer", "Transform"},
    {"SkinnedMeshRenderer", "Transform"},
    {"Renderer", "Transform"},
    {"TrailRenderer", "Transform"},
    {"LineRenderer", "Transform"},
    {"SortingGroup", "Transform"},
    {"MeshFilter", "Transform"},
    {"Halo", "Transform"},
    {"MeshRenderer", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Rigidbody", "Transform"},
    {"Collider", "Transform"},
    {"BoxCollider", "Transform"},
    {"SphereCollider", "Transform"},
    {"MeshCollider", "Transform"},
    {"CapsuleCollider", "Transform"},
    {"CharacterController", "Transform"},
    {"WheelCollider", "Transform"},
    {"Cloth", "Transform"},
    {"TextMesh", "Transform"},
    {"TerrainCollider", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"Grid", "Transform"},
    {"GridLayout", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"ParticleRenderer", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"Rigidbody2D", "Transform"},
    {"Collider2D", "Transform"},
    {"EdgeCollider2D", "Transform"},
    {"CompositeCollider2D", "Transform"},
    {"PolygonCollider2D", "Transform"},
    {"CircleCollider2D", "Transform"},
    {"CapsuleCollider2D", "Transform"},
    {"BoxCollider2D", "Transform"},
    {"Joint2D", "Transform"},
    {"AnchoredJoint2D", "Transform"},
    {"SpringJoint2D", "Transform"},
    {"DistanceJoint2D", "Transform"},
    {"FrictionJoint2D", "Transform"},
    {"HingeJoint2D", "Transform"},
    {"RelativeJoint2D", "Transform"},
    {"SliderJoint2D", "Transform"},
    {"TargetJoint2D", "Transform"},
    {"FixedJoint2D", "Transform"},
    {"WheelJoint2D", "Transform"},
    {"SpriteMask", "Transform"},
    {"Tilemap", "Transform"},
    {"TilemapRenderer", "Transform"},
    {"TilemapCollider2D", "Transform"},
    {"VideoPlayer", "Transform"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"Cloth", "SkinnedMeshRenderer"},
    {"TextMesh", "MeshRenderer"},
    {"Canvas", "RectTransform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"CompositeCollider2D", "Rigidbody2D"},
    {"Joint2D", "Rigidbody2D"},
    {"AnchoredJoint2D", "Rigidbody2D"},
    {"SpringJoint2D", "Rigidbody2D"},
    {"DistanceJoint2D", "Rigidbody2D"},
    {"FrictionJoint2D", "Rigidbody2D"},
    {"HingeJoint2D", "Rigidbody2D"},
    {"RelativeJoint2D", "Rigidbody2D"},
    {"SliderJoint2D", "Rigidbody2D"},
    {"TargetJoint2D", "Rigidbody2D"},
    {"FixedJoint2D", "Rigidbody2D"},
    {"WheelJoint2D", "Rigidbody2D"},
    {"ConstantForce2D", "Rigidbody2D"},
    {"TilemapRenderer", "Tilemap"},
    {"TilemapCollider2D", "Tilemap"},
};

struct ConflictNames
{
    const char* x;
    const char* y;
};

const char* const k3DPhysics[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
const char* const k2DPhysics[] = {"Rigidbody2D", "Collider2D", "Joint2D"};

const ConflictNames kLeadingConflicts[] = {
    {"MeshFilter", "TextMesh"},         {"TextMesh", "MeshFilter"},       {"MeshFilter", "SpriteRenderer"},
    {"MeshRenderer", "SpriteRenderer"}, {"SpriteRenderer", "MeshFilter"}, {"SpriteRenderer", "MeshRenderer"},
};

const ConflictNames kTrailingConflicts[] = {
    {"PhysicsUpdateBehaviour2D", "Rigidbody"},
    {"PhysicsUpdateBehaviour2D", "Collider"},
    {"PhysicsUpdateBehaviour2D", "Joint"},
    {"Effector2D", "Rigidbody"},
    {"Effector2D", "Collider"},
    {"Effector2D", "Effector2D"},
    {"MeshFilter", "TilemapRenderer"},
    {"MeshRenderer", "TilemapRenderer"},
    {"SpriteRenderer", "TilemapRenderer"},
    {"TilemapRenderer", "MeshFilter"},
    {"TilemapRenderer", "MeshRenderer"},
    {"TilemapRenderer", "SpriteRenderer"},
};

const char* const kMultipleAllowed[] = {
    "SpringJoint2D",  "DistanceJoint2D",   "FixedJoint2D",  "FrictionJoint2D", "HingeJoint2D",      "RelativeJoint2D",
    "TargetJoint2D",  "SliderJoint2D",     "WheelJoint2D",  "ConstantForce2D", "HingeJoint",        "FixedJoint",
    "CharacterJoint", "ConfigurableJoint", "SpringJoint",   "AudioSource",     "VideoPlayer",       "OffMeshLink",
    "Skybox",         "MonoBehaviour",     "NetworkView",   "BoxCollider",     "SphereCollider",    "CapsuleCollider",
    "MeshCollider",   "CircleCollider2D",  "BoxCollider2D", "EdgeCollider2D",  "PolygonCollider2D", "CapsuleCollider2D",
};

struct ClassRelationEntry
{
    const TypeRecord* type;
    ComponentClassList* classes;
};

// Ordered by type index; lists made on first use.
class ClassRelationMap
{
public:
    ClassRelationMap() : m_Entries(kMemResource) {}
    ~ClassRelationMap() { clear(); }

    ComponentClassList& Get(const TypeRecord* type)
    {
        size_t at = 0;
        while (at < m_Entries.size() && m_Entries[at].type->typeIndex < type->typeIndex)
            ++at;
        if (at < m_Entries.size() && m_Entries[at].type == type)
            return *m_Entries[at].classes;
        auto* list =
            new (kMemResource, alignof(ComponentClassList), __FILE__, __LINE__) ComponentClassList(kMemResource);
        m_Entries.push_back(ClassRelationEntry{type, list});
        for (size_t i = m_Entries.size() - 1; i > at; --i)
            m_Entries[i] = m_Entries[i - 1];
        m_Entries[at] = ClassRelationEntry{type, list};
        return *list;
    }

    void clear()
    {
        for (ClassRelationEntry& entry : m_Entries)
            DeleteLabelled(entry.classes, kMemResource);
        m_Entries.clear();
    }

private:
    dynamic_array<ClassRelationEntry> m_Entries;
};

struct ComponentRequirementDatabase
{
    ComponentRequirementDatabase() : multipleAllowed(kMemResource) {}
    ClassRelationMap required;
    ClassRelationMap conflicts;
    ComponentClassList multipleAllowed;
};

ComponentRequirementDatabase* g_Database = nullptr;
bool g_Built = false;

ComponentRequirementDatabase& Database()
{
    // Queries outside the engine's start and stop (tools, tests) still work.
    if (g_Database == nullptr)
        InitializeComponentRequirements();
    return *g_Database;
}

bool IsRegistered(const TypeRecord* type)
{
    return type != nullptr && type->typeIndex != kNoTypeIndex;
}

const TypeRecord* FindRegistered(const char* name)
{
    const TypeRecord* type = FindTypeByName(name, 0);
    return IsRegistered(type) ? type : nullptr;
}

// Inserts into the list of the class and of every class derived from it.
void InsertForClassRange(ClassRelationMap& map, const TypeRecord* x, const TypeRecord* y)
{
    for (uint32_t i = x->typeIndex; i < x->typeIndex + x->descendantCount; ++i)
    {
        if (const TypeRecord* derived = GetTypeByRuntimeIndex(i))
            InsertSortedComponentClass(map.Get(derived), y);
    }
    InsertSortedComponentClass(map.Get(x), y);
}

void AddConflictByNames(const char* x, const char* y)
{
    AddComponentConflict(FindRegistered(x), FindRegistered(y));
}

void BuildComponentRequirementDatabase()
{
    g_Built = true;
    ComponentRequirementDatabase& database = Database();
    database.required.clear();
    database.conflicts.clear();
    database.multipleAllowed.clear();

    size_t count = 0;
    const RequireComponentTableEntry* table = GetGeneratedRequireComponentTable(count);
    for (size_t i = 0; i < count; ++i)
    {
        const TypeRecord* type = FindRegistered(table[i].className);
        const TypeRecord* required = FindRegistered(table[i].requiredClassName);
        if (type != nullptr && required != nullptr)
            InsertForClassRange(database.required, type, required);
    }

    for (const ConflictNames& pair : kLeadingConflicts)
        AddConflictByNames(pair.x, pair.y);
    for (const char* x : k3DPhysics)
        for (const char* y : k2DPhysics)
            AddConflictByNames(x, y);
    for (const char* x : k2DPhysics)
        for (const char* y : k3DPhysics)
            AddConflictByNames(x, y);
    for (const ConflictNames& pair : kTrailingConflicts)
        AddConflictByNames(pair.x, pair.y);

    for (const char* name : kMultipleAllowed)
    {
        if (const TypeRecord* type = FindRegistered(name))
            InsertSortedComponentClass(database.multipleAllowed, type);
    }
}

void InitializeEntry(void*)
{
    InitializeComponentRequirements();
}

void CleanupEntry(void*)
{
    CleanupComponentRequirements();
}

RegisterRuntimeInitializeAndCleanup s_ComponentRequirementsRegistration(&InitializeEntry, &CleanupEntry, 0, nullptr);
} // namespace

const RequireComponentTableEntry* GetGeneratedRequireComponentTable(size_t& count)
{
    count = sizeof(kRequireComponentTable) / sizeof(kRequireComponentTable[0]);
    return kRequireComponentTable;
}

bool InsertSortedComponentClass(ComponentClassList& classes, const TypeRecord* type)
{
    size_t at = 0;
    while (at < classes.size() && classes[at]->typeIndex < type->typeIndex)
        ++at;
    if (at < classes.size() && classes[at] == type)
        return false;
    if (!classes.push_back(type))
        return false;
    for (size_t i = classes.size() - 1; i > at; --i)
        classes[i] = classes[i - 1];
    classes[at] = type;
    return true;
}

void InitializeComponentRequirements()
{
    if (g_Database == nullptr)
        g_Database =
            new (kMemResource, alignof(ComponentRequirementDatabase), __FILE__, __LINE__) ComponentRequirementDatabase;
}

void CleanupComponentRequirements()
{
    g_Built = false;
    DeleteLabelled(g_Database, kMemResource);
    g_Database = nullptr;
}

void EnsureComponentRequirementsBuilt()
{
    if (!g_Built)
        BuildComponentRequirementDatabase();
}

const ComponentClassList& GetRequiredComponentClasses(const TypeRecord* type)
{
    EnsureComponentRequirementsBuilt();
    return Database().required.Get(type);
}

const ComponentClassList& GetConflictingComponentClasses(const TypeRecord* type)
{
    EnsureComponentRequirementsBuilt();
    return Database().conflicts.Get(type);
}

bool IsMultipleComponentAllowed(const TypeRecord* type)
{
    EnsureComponentRequirementsBuilt();
    for (const TypeRecord* member : Database().multipleAllowed)
    {
        if (member == type)
            return true;
    }
    return false;
}

void CollectRequiredComponentClasses(const TypeRecord* type, ComponentClassList& classes)
{
    if (!InsertSortedComponentClass(classes, type))
        return;
    const ComponentClassList& required = GetRequiredComponentClasses(type);
    for (const TypeRecord* requirement : required)
        CollectRequiredComponentClasses(requirement, classes);
}

void AddComponentConflict(const TypeRecord* x, const TypeRecord* y)
{
    if (!IsRegistered(x) || !IsRegistered(y))
        return;
    InsertForClassRange(Database().conflicts, x, y);
}
