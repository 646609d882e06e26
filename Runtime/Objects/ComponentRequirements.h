#pragma once
// Which component classes a GameObject may carry together: the classes each
// class requires, the classes it cannot live beside, and the classes of which
// a GameObject may hold several. Built once on the first query, after every
// class has registered; a relation entered for a class holds for all classes
// derived from it (except multiplicity). Main thread only, no lock.
#include <cstddef>

struct TypeRecord;
template<typename T> class dynamic_array;

using ComponentClassList = dynamic_array<const TypeRecord*>;

// The rows of the requirement table name their classes, so that rows of
// classes a build does not register compile and simply never take effect.
struct RequireComponentTableEntry
{
    const char* className;
    const char* requiredClassName;
};
const RequireComponentTableEntry* GetGeneratedRequireComponentTable(size_t& count);

void InitializeComponentRequirements();
void CleanupComponentRequirements();
void EnsureComponentRequirementsBuilt();

// Lists are ordered by type index, without duplicates. A class without
// entries gets an empty list.
const ComponentClassList& GetRequiredComponentClasses(const TypeRecord* type);
const ComponentClassList& GetConflictingComponentClasses(const TypeRecord* type);
// Exact class membership; never inherited.
bool IsMultipleComponentAllowed(const TypeRecord* type);
// Inserts the class and, when it was new to the list, everything it requires.
void CollectRequiredComponentClasses(const TypeRecord* type, ComponentClassList& classes);
// A build step: X and every class derived from it conflict with Y.
void AddComponentConflict(const TypeRecord* x, const TypeRecord* y);

// Inserts keeping type-index order; false when it was there already.
bool InsertSortedComponentClass(ComponentClassList& classes, const TypeRecord* type);
