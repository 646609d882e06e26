#include "Runtime/Objects/RegistryHashMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Growth re-places every entry; keys must stay findable across several growths.
TEST(RegistryHashMap, KeysStayFindableAcrossGrowth)
{
    const int counts[] = {1, 42, 43, 200, 1000};
    for (int count : counts)
    {
        RegistryHashMap<int32_t, int32_t, RegistryIntKey> map(kMemBaseObject);
        for (int32_t key = 0; key < count; ++key)
            map.Insert(key * 7 + 1, key);
        EXPECT_EQ(map.GetCount(), static_cast<uint32_t>(count));
        for (int32_t key = 0; key < count; ++key)
        {
            const int32_t* value = map.Find(key * 7 + 1);
            ASSERT_NE(value, nullptr) << "count " << count << " key " << key;
            EXPECT_EQ(*value, key);
        }
        EXPECT_EQ(map.Find(-5), nullptr);
    }
}

TEST(RegistryHashMap, NamesStayFindableAcrossGrowthAndInsertIsIdempotent)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("Class" + std::to_string(i));
    RegistryHashMap<const char*, int, RegistryNameKey> map(kMemBaseObject);
    for (size_t i = 0; i < names.size(); ++i)
        map.Insert(names[i].c_str(), static_cast<int>(i));
    bool inserted = true;
    EXPECT_EQ(map.Insert(names[5].c_str(), 999, &inserted), 5);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(map.GetCount(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string copy = names[i];
        const int* value = map.Find(copy.c_str());
        ASSERT_NE(value, nullptr) << copy;
        EXPECT_EQ(*value, static_cast<int>(i));
    }
    size_t visited = 0;
    map.ForEach([&](const char*, int) { ++visited; });
    EXPECT_EQ(visited, names.size());
}

} // namespace
