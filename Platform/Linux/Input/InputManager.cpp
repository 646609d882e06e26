#include "Platform/Linux/Input/InputManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_InputManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;

constexpr KeyCode kLastJoystickAnyButton = kFirstNumberedJoystickButtonKey - 1;

size_t Padded(size_t length)
{
    return (length + 3) & ~size_t(3);
}

class StateWriter
{
public:
    explicit StateWriter(dynamic_array<uint8_t>& out) : m_Out(out) {}
    void Bytes(const void* data, size_t length)
    {
        const size_t at = m_Out.size();
        if (!m_Out.resize_uninitialized(at + length))
            return;
        if (length != 0)
            std::memcpy(m_Out.data() + at, data, length);
    }
    template<class T> void Value(T value) { Bytes(&value, sizeof value); }
    void Align()
    {
        static const uint8_t kZeros[4] = {0, 0, 0, 0};
        Bytes(kZeros, Padded(m_Out.size()) - m_Out.size());
    }
    void String(const EngineString& text)
    {
        Value(static_cast<int32_t>(text.size()));
        Bytes(text.c_str(), text.size());
        Align();
    }

private:
    dynamic_array<uint8_t>& m_Out;
};

// Every read is checked against the bytes left; a failed read sets the
// reader's fault and reads nothing more.
class StateReader
{
public:
    StateReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Failed() const { return m_Failed; }
    size_t Left() const { return m_Size - m_Position; }
    bool Bytes(void* out, size_t length)
    {
        if (m_Failed || length > Left())
            return Fail();
        if (length != 0)
            std::memcpy(out, m_Data + m_Position, length);
        m_Position += length;
        return true;
    }
    template<class T> bool Value(T& value) { return Bytes(&value, sizeof value); }
    bool Align()
    {
        const size_t padded = Padded(m_Position);
        if (m_Failed || padded > m_Size)
            return Fail();
        m_Position = padded;
        return true;
    }
    bool Count(int32_t& count, size_t smallestElement)
    {
        if (!Value(count))
            return false;
        if (count < 0 || (smallestElement != 0 && static_cast<size_t>(count) > Left() / smallestElement))
            return Fail();
        return true;
    }
    bool String(EngineString& text)
    {
        int32_t length = 0;
        if (!Count(length, 1))
            return false;
        if (!text.Assign(reinterpret_cast<const char*>(m_Data + m_Position), static_cast<size_t>(length)))
            return Fail();
        m_Position += static_cast<size_t>(length);
        return Align();
    }
    bool Fail()
    {
        m_Failed = true;
        return false;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Failed = false;
};

void WriteStoredAxis(StateWriter& writer, const InputAxis& axis)
{
    writer.String(axis.m_Name);
    writer.String(axis.descriptiveName);
    writer.String(axis.descriptiveNegativeName);
    writer.String(KeyToString(axis.negativeButton));
    writer.String(KeyToString(axis.positiveButton));
    writer.String(KeyToString(axis.altNegativeButton));
    writer.String(KeyToString(axis.altPositiveButton));
    writer.Value(axis.gravity);
    writer.Value(axis.dead);
    writer.Value(axis.sensitivity);
    writer.Value(static_cast<uint8_t>(axis.snap));
    writer.Value(static_cast<uint8_t>(axis.invert));
    writer.Align();
    writer.Value(axis.type);
    writer.Value(axis.axis);
    writer.Value(axis.joyNum);
}

bool ReadStoredAxis(StateReader& reader, InputAxis& axis)
{
    EngineString name(kMemString);
    EngineString buttons[4] = {EngineString(kMemString), EngineString(kMemString), EngineString(kMemString),
                               EngineString(kMemString)};
    uint8_t snap = 0;
    uint8_t invert = 0;
    reader.String(name);
    reader.String(axis.descriptiveName);
    reader.String(axis.descriptiveNegativeName);
    for (EngineString& button : buttons)
        reader.String(button);
    reader.Value(axis.gravity);
    reader.Value(axis.dead);
    reader.Value(axis.sensitivity);
    reader.Value(snap);
    reader.Value(invert);
    reader.Align();
    reader.Value(axis.type);
    reader.Value(axis.axis);
    reader.Value(axis.joyNum);
    if (reader.Failed())
        return false;
    axis.SetName(name);
    axis.negativeButton = StringToKey(buttons[0]);
    axis.positiveButton = StringToKey(buttons[1]);
    axis.altNegativeButton = StringToKey(buttons[2]);
    axis.altPositiveButton = StringToKey(buttons[3]);
    axis.snap = snap != 0;
    axis.invert = invert != 0;
    return true;
}

void LogStateRefused(const char* why)
{
    EngineString message("Input state stream refused: ");
    message.append(why);
    LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
}

// The smallest stored axis: seven empty strings, three floats, two bytes
// padded, three ints.
constexpr size_t kSmallestStoredAxis = 7 * 4 + 3 * 4 + 4 + 3 * 4;
} // namespace

uint32_t NormalizeInputCharacter(uint32_t character)
{
    if (character == 3 || character == 13)
        return 10;
    if (character == 8 || character == 127)
        return 8;
    return character;
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    MakeDefaultAxes();
    heldKeys.Resize(kKeyCodeCount, false);
    downKeys.Resize(kKeyCodeCount, false);
    upKeys.Resize(kKeyCodeCount, false);
    for (int32_t row = 0; row < kJoystickAxisRows; ++row)
        m_JoystickRowLength[row] = kJoystickAxisCount;
}

InputManager::~InputManager() = default;

const TypeRecord* InputManager::GetClassType()
{
    return &s_InputManagerType;
}

const TypeRecord* InputManager::GetType() const
{
    return &s_InputManagerType;
}

void InputManager::CheckConsistency()
{
    ResetInputAxes();
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    m_Axes.clear();
    compositionString.clear();
    MakeDefaultAxes();
}

void InputManager::MakeDefaultAxes()
{
    m_AxisIndexStale = true;
    auto keyAxis = [this](const char* name, const char* positive, const char* negative, const char* altPositive,
                          const char* altNegative) {
        InputAxis axis(name);
        axis.ConfigureKeyAxis(StringToKey(positive), StringToKey(negative), StringToKey(altPositive),
                              StringToKey(altNegative));
        m_Axes.push_back(axis);
    };
    auto button = [this](const char* name, const char* positive, const char* altPositive) {
        InputAxis axis(name);
        axis.ConfigureButton(StringToKey(positive), StringToKey(altPositive));
        m_Axes.push_back(axis);
    };
    auto mouse = [this](const char* name, int32_t mouseAxis) {
        InputAxis axis(name);
        axis.ConfigureMouseAxis(mouseAxis);
        m_Axes.push_back(axis);
    };
    auto joystick = [this](const char* name, int32_t joystickAxis, bool invert) {
        InputAxis axis(name);
        axis.ConfigureJoystickAxis(joystickAxis);
        axis.invert = invert;
        m_Axes.push_back(axis);
    };
    keyAxis("Horizontal", "right", "left", "d", "a");
    keyAxis("Vertical", "up", "down", "w", "s");
    button("Fire1", "left ctrl", "mouse 0");
    button("Fire2", "left alt", "mouse 1");
    button("Fire3", "left shift", "mouse 2");
    button("Jump", "space", "");
    mouse("Mouse X", 0);
    mouse("Mouse Y", 1);
    mouse("Mouse ScrollWheel", 2);
    joystick("Horizontal", 0, false);
    joystick("Vertical", 1, true);
    button("Fire1", "joystick button 0", "");
    button("Fire2", "joystick button 1", "");
    button("Fire3", "joystick button 2", "");
    button("Jump", "joystick button 3", "");
    AddSubmitCancelAxes(m_Axes);
}

template<class Match> bool InputManager::ForEachAxisNamedByIndex(const EngineString& name, Match match) const
{
    return !m_AxisIndexStale && m_AxisIndex.ForEachNamed(m_Axes, name.c_str(), name.size(), match);
}

template<class Match> void InputManager::ForEachAxisNamed(const EngineString& name, Match match) const
{
    if (__builtin_expect(ForEachAxisNamedByIndex(name, match), 1))
        return;
    ForEachAxisNamedAfterChange(name, match);
}

// Out of line: the query through a current index then needs few registers.
template<class Match>
__attribute__((noinline)) void InputManager::ForEachAxisNamedAfterChange(const EngineString& name, Match match) const
{
    m_AxisIndexStale = !m_AxisIndex.Rebuild(m_Axes);
    if (!m_AxisIndexStale && m_AxisIndex.ForEachNamed(m_Axes, name.c_str(), name.size(), match))
        return;
    // Without the index's tables the list is walked.
    const uint32_t hash = HashInputAxisName(name.c_str(), name.size());
    for (const InputAxis& axis : m_Axes)
        if (axis.HasName(hash, name.c_str(), name.size()))
            match(axis);
}

namespace
{
// The value of the largest magnitude offered, the earlier winning ties and
// NaN never winning, as `fabs(candidate) > fabs(best)` picks it. The compare
// is on the bit patterns without the sign, which order as the magnitudes do
// for everything but NaN (above infinity's pattern): a query over several
// axes then waits on integer compares rather than floating-point ones.
struct LargestMagnitude
{
    float value = 0.0f;
    uint32_t magnitude = 0;

    void Offer(float candidate)
    {
        uint32_t bits;
        std::memcpy(&bits, &candidate, sizeof bits);
        bits &= 0x7fffffffu;
        if (bits > magnitude && bits <= 0x7f800000u)
        {
            value = candidate;
            magnitude = bits;
        }
    }
};
} // namespace

// The two axis queries are the ones scripts make every frame: through a
// current index each gathers in registers, calls nothing and saves nothing;
// after a change of the list it goes once through the out-of-line path.
float InputManager::GetAxis(const EngineString& name) const
{
    LargestMagnitude largest;
    if (__builtin_expect(
            ForEachAxisNamedByIndex(name, [&largest](const InputAxis& axis) { largest.Offer(axis.value); }), 1))
        return largest.value;
    return GetAxisAfterChange(name, false);
}

float InputManager::GetAxisRaw(const EngineString& name) const
{
    LargestMagnitude largest;
    if (__builtin_expect(
            ForEachAxisNamedByIndex(name, [&largest](const InputAxis& axis) { largest.Offer(axis.GetValueRaw()); }),
            1))
        return largest.value;
    return GetAxisAfterChange(name, true);
}

__attribute__((noinline)) float InputManager::GetAxisAfterChange(const EngineString& name, bool raw) const
{
    LargestMagnitude largest;
    ForEachAxisNamed(name, [&largest, raw](const InputAxis& axis) {
        largest.Offer(raw ? axis.GetValueRaw() : axis.value);
    });
    return largest.value;
}

bool InputManager::AnyButtonIn(const InputAxis& axis, const DynamicBitSet& keys) const
{
    for (KeyCode code : {axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton})
        if (keys.Test(Bit(code)))
            return true;
    return false;
}

bool InputManager::GetButton(const EngineString& name) const
{
    bool found = false;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        found = found || AnyButtonIn(axis, heldKeys) || AnyButtonIn(axis, downKeys);
    });
    return found;
}

bool InputManager::GetButtonDown(const EngineString& name) const
{
    bool found = false;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        found = found || (axis.type == kAxisKeyOrMouseButton && AnyButtonIn(axis, downKeys));
    });
    return found;
}

bool InputManager::GetButtonUp(const EngineString& name) const
{
    bool found = false;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        found = found || (axis.type == kAxisKeyOrMouseButton && AnyButtonIn(axis, upKeys));
    });
    return found;
}

bool InputManager::HasAxis(const EngineString& name) const
{
    bool found = false;
    ForEachAxisNamed(name, [&found](const InputAxis&) { found = true; });
    return found;
}

bool InputManager::GetFirstKeyDown(KeyCode& code) const
{
    for (KeyCode candidate = 0; candidate < kKeyCodeCount; ++candidate)
    {
        if (candidate == kFirstJoystickButtonKey)
            candidate = kLastJoystickAnyButton + 1;
        if (downKeys.Test(static_cast<size_t>(candidate)))
        {
            code = candidate;
            return true;
        }
    }
    return false;
}

void InputManager::SetKeyState(KeyCode code, bool pressed)
{
    if (code < 0 || code >= kKeyCodeCount)
        return;
    const size_t bit = static_cast<size_t>(code);
    if (pressed)
    {
        if (!heldKeys.Test(bit))
            downKeys.Set(bit, true);
        heldKeys.Set(bit, true);
    }
    else
    {
        if (heldKeys.Test(bit))
            upKeys.Set(bit, true);
        heldKeys.Set(bit, false);
    }
}

float InputManager::GetJoystickAxis(int32_t row, int32_t axisIndex) const
{
    if (row < 0 || row >= m_JoystickRowCount || axisIndex < 0 || axisIndex >= m_JoystickRowLength[row])
        return 0.0f;
    return m_JoystickAxes[row][axisIndex];
}

void InputManager::SetJoystickAxis(int32_t row, int32_t axisIndex, float axisValue)
{
    if (row < 0 || row >= m_JoystickRowCount || axisIndex < 0 || axisIndex >= m_JoystickRowLength[row])
        return;
    m_JoystickAxes[row][axisIndex] = axisValue;
}

void InputManager::ProcessInput(float deltaTime)
{
    if (m_JoystickRowCount > 0)
    {
        for (int32_t i = 0; i < m_JoystickRowLength[0]; ++i)
            m_JoystickAxes[0][i] = 0.0f;
        for (int32_t row = 1; row < m_JoystickRowCount; ++row)
        {
            const int32_t shorter = std::min(m_JoystickRowLength[0], m_JoystickRowLength[row]);
            for (int32_t i = 0; i < shorter; ++i)
                if (std::fabs(m_JoystickAxes[row][i]) > std::fabs(m_JoystickAxes[0][i]))
                    m_JoystickAxes[0][i] = m_JoystickAxes[row][i];
        }
    }
    UpdateAxes(deltaTime);
}

void InputManager::UpdateAxes(float deltaTime)
{
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::ResetFrameState()
{
    downKeys.ClearAll();
    upKeys.ClearAll();
    mouseDelta = Vector2f(0.0f, 0.0f);
    mouseScrollDelta = Vector2f(0.0f, 0.0f);
    // Assigning a fresh string releases the heap storage.
    inputString = EngineString(kMemString);
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    heldKeys.ClearAll();
    downKeys.ClearAll();
    upKeys.ClearAll();
    for (int32_t row = 0; row < m_JoystickRowCount; ++row)
        for (int32_t i = 0; i < m_JoystickRowLength[row]; ++i)
            m_JoystickAxes[row][i] = 0.0f;
    mouseDelta = Vector2f(0.0f, 0.0f);
    mouseScrollDelta = Vector2f(0.0f, 0.0f);
}

bool InputManager::IsIMEEnabled() const
{
    if (imeCompositionMode == 0)
        return textFieldInput;
    return imeCompositionMode == 1;
}

void InputManager::SerializeState(dynamic_array<uint8_t>& out) const
{
    StateWriter writer(out);
    writer.Value(static_cast<int32_t>(m_Axes.size()));
    for (const InputAxis& axis : m_Axes)
        WriteStoredAxis(writer, axis);
    writer.Align();
    writer.Value(m_JoystickRowCount);
    for (int32_t row = 0; row < m_JoystickRowCount; ++row)
    {
        writer.Value(m_JoystickRowLength[row]);
        writer.Bytes(m_JoystickAxes[row], sizeof(float) * static_cast<size_t>(m_JoystickRowLength[row]));
        writer.Align();
    }
    writer.Align();
    for (const DynamicBitSet* keys : {&heldKeys, &downKeys, &upKeys})
    {
        writer.Value(static_cast<int32_t>(keys->BitCount()));
        writer.Value(static_cast<int32_t>(keys->WordCount() * 4));
        writer.Bytes(keys->Words(), keys->WordCount() * 4);
        writer.Align();
    }
    for (float v :
         {mouseDelta.x, mouseDelta.y, mouseScrollDelta.x, mouseScrollDelta.y, mousePosition.x, mousePosition.y})
        writer.Value(v);
    writer.Value(reservedStateWords[0]);
    writer.Value(reservedStateWords[1]);
}

bool InputManager::DeserializeState(const void* data, size_t size)
{
    if (data == nullptr && size != 0)
    {
        LogStateRefused("no data");
        return false;
    }
    StateReader reader(static_cast<const uint8_t*>(data), size);
    // Everything is read into a copy first: a refused stream changes nothing.
    int32_t axisCount = 0;
    if (!reader.Count(axisCount, kSmallestStoredAxis))
    {
        LogStateRefused("axis count beyond the bytes left");
        return false;
    }
    dynamic_array<InputAxis> axes(kMemDynamicArray);
    if (!axes.reserve(static_cast<size_t>(axisCount)))
        return false;
    for (int32_t i = 0; i < axisCount; ++i)
    {
        InputAxis axis;
        if (!ReadStoredAxis(reader, axis))
        {
            LogStateRefused("truncated axis");
            return false;
        }
        axes.push_back(axis);
    }
    reader.Align();
    int32_t rowCount = 0;
    if (!reader.Count(rowCount, 4) || rowCount > kJoystickAxisRows)
    {
        LogStateRefused("joystick row count out of range");
        return false;
    }
    float table[kJoystickAxisRows][kJoystickAxisCount] = {};
    int32_t rowLengths[kJoystickAxisRows] = {};
    for (int32_t row = 0; row < rowCount; ++row)
    {
        int32_t length = 0;
        if (!reader.Count(length, 4) || length > kJoystickAxisCount)
        {
            LogStateRefused("joystick value count out of range");
            return false;
        }
        rowLengths[row] = length;
        reader.Bytes(table[row], sizeof(float) * static_cast<size_t>(length));
        reader.Align();
    }
    reader.Align();
    uint32_t words[3][DynamicBitSet::WordCountFor(kKeyCodeCount)] = {};
    for (auto& set : words)
    {
        int32_t bitCount = 0;
        int32_t byteCount = 0;
        reader.Value(bitCount);
        reader.Value(byteCount);
        if (reader.Failed())
            break;
        if (bitCount != kKeyCodeCount)
        {
            LogStateRefused("key bit count is not 670");
            return false;
        }
        if (byteCount != static_cast<int32_t>(sizeof set))
        {
            LogStateRefused("key byte count does not match the bit count");
            return false;
        }
        reader.Bytes(set, sizeof set);
        reader.Align();
    }
    float mouse[6] = {};
    for (float& v : mouse)
        reader.Value(v);
    uint32_t reserved[2] = {};
    reader.Value(reserved[0]);
    reader.Value(reserved[1]);
    if (reader.Failed())
    {
        LogStateRefused("truncated stream");
        return false;
    }

    m_Axes.clear();
    for (const InputAxis& axis : axes)
        m_Axes.push_back(axis);
    m_AxisIndexStale = true;
    m_JoystickRowCount = rowCount;
    std::memcpy(m_JoystickAxes, table, sizeof table);
    std::memcpy(m_JoystickRowLength, rowLengths, sizeof rowLengths);
    DynamicBitSet* sets[3] = {&heldKeys, &downKeys, &upKeys};
    for (int i = 0; i < 3; ++i)
    {
        std::memcpy(sets[i]->Words(), words[i], sizeof words[i]);
        sets[i]->ClearBitsBeyondCount();
    }
    mouseDelta = Vector2f(mouse[0], mouse[1]);
    mouseScrollDelta = Vector2f(mouse[2], mouse[3]);
    mousePosition = Vector2f(mouse[4], mouse[5]);
    reservedStateWords[0] = reserved[0];
    reservedStateWords[1] = reserved[1];
    return true;
}

void InputManager::RecomputeAxisHashes()
{
    m_AxisIndexStale = true;
    for (InputAxis& axis : m_Axes)
        axis.RecomputeNameHash();
}

template<class Visitor> void InputManager::TransferLayout(Visitor& transfer)
{
    transfer.SetVersion(kInputManagerVersion);
    transfer.Transfer(m_Axes, "m_Axes");
    m_AxisIndexStale = true;
    if constexpr (std::is_same_v<Visitor, SafeReadTransfer>)
    {
        if (transfer.StoredVersionAtMost(1))
            AddSubmitCancelAxes(m_Axes);
    }
}

void InputManager::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    GlobalGameManager::VirtualTransfer(transfer);
    TransferLayout(transfer);
}

void InputManager::VirtualTransfer(BinaryReadTransfer& transfer)
{
    GlobalGameManager::VirtualTransfer(transfer);
    TransferLayout(transfer);
}

void InputManager::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    // Nothing to remap: the names may have been touched, the hashes follow.
    (void)transfer;
    RecomputeAxisHashes();
}

void InputManager::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    GlobalGameManager::VirtualTransfer(transfer);
    TransferLayout(transfer);
}

void InputManager::VirtualTransfer(SafeReadTransfer& transfer)
{
    GlobalGameManager::VirtualTransfer(transfer);
    TransferLayout(transfer);
}

void RegisterInputManagerClass()
{
    RegisterConcreteClass(s_InputManagerType, "InputManager", "Input", kInputManagerPersistentTypeID,
                          GlobalGameManager::GetClassType(), sizeof(InputManager), &ProduceObjectOfClass<InputManager>,
                          &BuildKeyNameMap, &DestroyKeyNameMap);
}

InputManager* InputManagerInstance()
{
    Object* manager = GetGameManagerByIndex2(kInputManager);
    if (manager == nullptr || !manager->IsDerivedFrom(&s_InputManagerType))
        return nullptr;
    return static_cast<InputManager*>(manager);
}
