#pragma once
// Reads a JSON text whose root is an object and answers its members as
// text: strings unescaped, true and false by name, integers in decimal and
// reals as "%f" prints them; arrays, objects and null read as empty. Nested
// values are checked but not kept.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/GameManagerAllocator.h"

class JSONObjectReader
{
public:
    // Deeper nesting is refused rather than followed down the stack.
    static constexpr int32_t kMaxDepth = 128;

    // False, with nothing kept, unless the whole text is one JSON object
    // with nothing but white space after it.
    bool Parse(const char* text, size_t size);
    // The first member of that name; false when there is none.
    bool FindMemberText(const char* name, EngineString& text) const;

private:
    struct Member
    {
        EngineString name{kMemInput};
        EngineString text{kMemInput};
    };
    std::vector<Member, GameManagerAllocator<Member, kMemInput>> m_Members;
};
