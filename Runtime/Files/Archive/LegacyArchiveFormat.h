#pragma once
// The three container layouts older players packed: "OrvixRaw" (one plain
// data stream), "OrvixWeb" (that stream as one LZMA-alone stream) and
// "OrvixArchive" (a block table and directory at a position the header
// names), read into the current header, block table and directory records.
// Codes as the reader's: 0 read, 1 short read or failed seek (also counts
// that cannot fit in the rest of the file), -1 bad data.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"

class OpenFileAccess;

inline constexpr const char* kLegacyRawSignature = "OrvixRaw";
inline constexpr const char* kLegacyWebSignature = "OrvixWeb";
inline constexpr const char* kLegacyArchiveSignature = "OrvixArchive";

// False when fewer than 4 or 8 bytes come.
bool ReadUInt32BE(OpenFileAccess& file, uint32_t& value);
bool ReadUInt64BE(OpenFileAccess& file, uint64_t& value);

// Reads one NUL-ended string and answers whether it names a container
// layout this reader knows (compared exactly).
bool IsArchiveSignature(OpenFileAccess& file);

// Reads the signature into the header and classifies it. Version 6 under a
// legacy name becomes "OrvixFS" read from just after the signature; the file
// is left where the chosen header reader starts.
int ReadArchiveSignature(OpenFileAccess& file, ArchiveHeader& header);

// "OrvixArchive" and "OrvixRaw", the file just after the signature: header,
// block table and directory.
int ReadLegacyArchiveHeader(OpenFileAccess& file, ArchiveHeader& header, dynamic_array<ArchiveBlock>& blocks,
                            dynamic_array<ArchiveNode>& nodes);
// "OrvixWeb" (and "OrvixRaw"): header and the single block; the directory
// lies inside the compressed stream.
int ReadLegacyWebHeader(OpenFileAccess& file, ArchiveHeader& header, dynamic_array<ArchiveBlock>& blocks);
// Count, then path, offset and size per entry; paths without an extension,
// or with "assets" or "sharedAssets", are serialized files.
int ReadLegacyDirectory(OpenFileAccess& file, dynamic_array<ArchiveNode>& nodes);
