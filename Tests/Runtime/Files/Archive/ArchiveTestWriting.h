#pragma once
// Archives for the handler tests, made by the archive writer: nodes with
// text content laid end to end in LZ4 chunks.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/Archive/ArchiveWriter.h"

namespace orvix::test
{
using NamedText = std::pair<std::string, std::string>;

inline bool WriteTestArchive(const std::string& path, const std::vector<NamedText>& nodes, bool blockInfoAtStart = true,
                             uint64_t chunkSize = 4096)
{
    ArchiveWriter writer;
    if (!writer.Open(EngineString(path.c_str()), blockInfoAtStart) ||
        !writer.BeginBlock(kCompressionLZ4, 5, chunkSize))
        return false;
    for (const NamedText& node : nodes)
    {
        // A trailing '/' names a folder node.
        if (!node.first.empty() && node.first.back() == '/')
        {
            const std::string folder = node.first.substr(0, node.first.size() - 1);
            if (!writer.AppendNode(EngineString(folder.c_str()), kArchiveNodeDirectory, 0))
                return false;
        }
        else if (!writer.AppendNodeWithData(EngineString(node.first.c_str()), kArchiveNodeSerializedFile,
                                            node.second.data(), node.second.size()))
            return false;
    }
    return writer.Finalize(nullptr);
}
} // namespace orvix::test
