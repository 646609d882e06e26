#pragma once
// How the core managed-class table is filled: one lookup by name per entry
// in the engine's core module, after every load of the engine assemblies.
#include <cstddef>

struct CoreManagedClasses;

struct CoreManagedClassRow
{
    const char* nameSpace;
    const char* className;
    // Null for a class entry.
    const char* methodName;
    // 'c' class, silent; 'C' class, a miss logged; 'm' method, a miss logged;
    // 'q' method, silent.
    char code;
    size_t offset;
};

constexpr int kCoreManagedClassCount = 174;
constexpr const char kCoreModuleAssembly[] = "OrvixEngine.CoreModule.dll";

const CoreManagedClassRow& GetCoreManagedClassRow(int position);
// The entry at a position, as stored.
void* GetCoreManagedClassEntry(const CoreManagedClasses& classes, int position);
void FillCoreManagedClassEntries(CoreManagedClasses& classes);

// Installs the filler and registers the table's fill and free with the
// class-cache lists, so every assembly load makes a new table.
void InstallCoreManagedClassTable();
