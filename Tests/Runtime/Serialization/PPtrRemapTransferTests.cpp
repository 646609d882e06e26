#include "Runtime/Serialization/PPtrRemapTransfer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvix::test
{
namespace
{
TEST(PPtrRemapTransferTest, TheMetaFlagStackCombinesAndRestores)
{
    PPtrRemapTransfer transfer(0, false);
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
    const struct
    {
        const char* step;
        uint32_t flags;
        uint32_t current;
    } steps[] = {{"push", 0x41, 0x41}, {"push", 0x1, 0x41}, {"pop", 0, 0x41}, {"pop", 0, 0},
                 {"push", 0x10, 0x10}, {"add", 0x2, 0x12},  {"pop", 0, 0},    {"pop", 0, 0}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        if (s.step[1] == 'u')
            transfer.PushMetaFlags(s.flags);
        else if (s.step[0] == 'a')
            transfer.AddMetaFlags(s.flags);
        else
            transfer.PopMetaFlags();
        EXPECT_EQ(transfer.GetMetaFlags(), s.current);
    }
}

// A reference type of the shape of the object layer's PPtr.
template<class T> class TestReference
{
public:
    int32_t GetInstanceID() const { return m_ID; }
    void SetInstanceID(int32_t id) { m_ID = id; }

private:
    int32_t m_ID = 0;
};
struct Referenced
{
};

struct Holder
{
    TestReference<Referenced> strong;
    TestReference<Referenced> plain;
    dynamic_array<TestReference<Referenced>> list{kMemTest};
    int32_t notAReference = 5;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(notAReference, "n");
        transfer.Transfer(strong, "strong", 0x40);
        transfer.Transfer(plain, "plain");
        transfer.Transfer(list, "list", 0x1);
    }
};

class RecordingRemapper : public ReferenceRemapper
{
public:
    int32_t Remap(int32_t id, TransferMetaFlags flags) override
    {
        seen.emplace_back(id, flags);
        return id + 100;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

TEST(PPtrRemapTransferTest, ReferencesGoThroughTheRemapperUnderTheirFieldFlags)
{
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        Holder holder;
        holder.strong.SetInstanceID(1);
        holder.plain.SetInstanceID(2);
        holder.list.push_back(TestReference<Referenced>());
        holder.list[0].SetInstanceID(3);
        RecordingRemapper remapper;
        PPtrRemapTransfer transfer(0, writeBack);
        transfer.PushMetaFlags(0x4);
        transfer.SetRemapper(&remapper);
        holder.Transfer(transfer);
        const std::vector<std::pair<int32_t, uint32_t>> expected = {{1, 0x44}, {2, 0x4}, {3, 0x5}};
        EXPECT_EQ(remapper.seen, expected);
        EXPECT_EQ(holder.strong.GetInstanceID(), writeBack ? 101 : 1);
        EXPECT_EQ(holder.list[0].GetInstanceID(), writeBack ? 103 : 3);
        EXPECT_EQ(holder.notAReference, 5);
        EXPECT_EQ(transfer.GetMetaFlags(), 0x4u);
    }
}
} // namespace
} // namespace orvix::test
