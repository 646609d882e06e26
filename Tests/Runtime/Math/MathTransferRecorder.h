#pragma once
// Recording transfer visitor for the math value types: one entry per node with
// its name, type name, meta flags, version and (for leaves) value. A second
// mode writes recorded values back into the fields, to check that a transfer
// visits every field it names.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace math_test
{
struct TransferNode
{
    int depth;
    std::string name;
    std::string type;
    std::uint32_t metaFlags;
    int version;
    double value;
};

class MathTransferRecorder
{
public:
    std::vector<TransferNode> nodes;

    template<class T> void Transfer(T& data, const char* name, std::uint32_t metaFlags = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            nodes.push_back({m_Depth, name, LeafType<T>(), metaFlags, 1, static_cast<double>(data)});
        }
        else
        {
            std::uint32_t flags = metaFlags;
            if constexpr (requires { T::kTransferMetaFlags; })
                flags |= T::kTransferMetaFlags;
            nodes.push_back({m_Depth, name, T::GetTypeString(), flags, 1, 0.0});
            const std::size_t self = nodes.size() - 1;
            m_Current = self;
            ++m_Depth;
            data.Transfer(*this);
            --m_Depth;
        }
    }

    // Applies to the node being transferred.
    void SetVersion(int version) { nodes[m_Current].version = version; }

    const TransferNode* Find(const std::string& name) const
    {
        for (const TransferNode& node : nodes)
            if (node.name == name)
                return &node;
        return nullptr;
    }

private:
    template<class T> static const char* LeafType()
    {
        if constexpr (std::is_same_v<T, float>)
            return "float";
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return "int";
        else
            return "other";
    }

    int m_Depth = 0;
    std::size_t m_Current = 0;
};

// Writes the leaves of a recording back, in order.
class MathTransferReplayer
{
public:
    explicit MathTransferReplayer(const std::vector<double>& values) : m_Values(values) {}

    template<class T> void Transfer(T& data, const char*, std::uint32_t = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
            data = static_cast<T>(m_Values[m_Next++]);
        else
            data.Transfer(*this);
    }

    std::size_t consumed() const { return m_Next; }

private:
    const std::vector<double>& m_Values;
    std::size_t m_Next = 0;
};
} // namespace math_test
