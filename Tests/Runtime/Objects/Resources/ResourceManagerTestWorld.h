#pragma once
// An object world with the resource manager's class and a stand-in script
// class, the stored forms the tests write by hand, and an object-access
// double that records each load in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/Resources/ResourceManager.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

class TypeTree;

namespace orvix::test
{
// The class the dependency walk loads first; only its name matters.
class StandInScript : public NamedObject
{
public:
    StandInScript(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

// Little-endian stored bytes, written field by field.
class StoredBytes
{
public:
    StoredBytes& Int32(int32_t value);
    StoredBytes& Int64(int64_t value);
    // Length, bytes, padding to 4.
    StoredBytes& Text(const std::string& text);
    // An in-memory reference: the instance ID, then a zero path identifier.
    StoredBytes& Reference(int32_t id) { return Int32(id).Int64(0); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

struct StoredTables
{
    std::vector<std::pair<std::string, int32_t>> container;
    std::vector<std::pair<int32_t, std::vector<int32_t>>> dependents;
};
// The manager's own layout of the tables.
std::vector<uint8_t> WriteStoredTables(const StoredTables& tables);

class ResourceManagerTest : public ObjectWorldTest
{
public:
    void RegisterMoreClasses() override;
    void SetUp() override;
    void TearDown() override;

    enum Reader
    {
        kStreamReader,
        kConvertingReader
    };
    static constexpr Reader kReaders[] = {kStreamReader, kConvertingReader};

    ResourceManager* Produce();
    // Reads the bytes into the manager; the converting reader walks the tree
    // (the manager's own when null). False when the reader left its range.
    bool Read(ResourceManager& target, Reader reader, const std::vector<uint8_t>& bytes, uint32_t flags = 0,
              const TypeTree* tree = nullptr);
    std::vector<uint8_t> Write(ResourceManager& source, uint32_t flags = 0);

    static std::vector<std::pair<std::string, int32_t>> Entries(const ResourceManager& manager);
    static std::vector<std::pair<std::string, int32_t>> Entries(ResourceManager::Range range);
    static std::vector<std::pair<int32_t, std::vector<int32_t>>> Dependents(const ResourceManager& manager);

    // The access double: objects become live in the order they are loaded.
    struct AccessDouble
    {
        std::map<InstanceID, const TypeRecord*> recorded;
        std::map<InstanceID, Object*> live;
        std::vector<InstanceID> loads;
    };
    static AccessDouble& Access();
    void UseAccessDouble();

    ResourceManager* manager = nullptr;
};
} // namespace orvix::test
