#pragma once
// The bases of project-wide (global) and per-scene (level) managers. Each
// manager kind has one slot in the manager context; a manager leaves every
// slot that holds it when it is destroyed.
#include <cstdint>

#include "Runtime/Objects/Object.h"

template<typename T> class dynamic_array;

class GameManager : public Object
{
public:
    GameManager(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    ~GameManager() override = default;

    void CleanupBeforeDestroy() override;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // A derived manager may answer from its settings (a build setting, say).
    virtual bool IsManagerIncluded() const { return true; }
    // Kept for derived managers; nothing overrides them yet.
    virtual void ReservedManagerSlot0() {}
    virtual void ReservedManagerSlot1() {}
};

class GlobalGameManager : public GameManager
{
public:
    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override = default;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    // A manager is named after its class.
    const char* GetName() const override;
};

class LevelGameManager : public GameManager
{
public:
    LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~LevelGameManager() override = default;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    const char* GetName() const override;
};

// The three abstract classes, module "Core", no factory.
void RegisterGameManagerClasses();

// Fills every empty global slot (0 to 23) with a reset, awoken object of the
// slot's class, named after it.
void CreateMissingGlobalGameManagers();
// Stores a global manager in the first slot expecting exactly its class; a
// different manager already there is replaced after an error.
void RegisterGlobalGameManager(Object* object);
// Appends the IDs of the level managers in slot order; with onlyIncluded,
// only those whose IsManagerIncluded answers true.
void CollectLevelGameManagerIDs(dynamic_array<InstanceID>& out, bool onlyIncluded);
// Logs one error naming every global class with no or several live managers.
void ValidateLoadedGameManagers();
Object* GetGameManagerOrNull(int32_t index);

inline constexpr int32_t kGlobalGameManagerSlotCount = 24;
