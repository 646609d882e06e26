#pragma once
// The native value behind a scripting GUIStyle: name, eight visual states,
// four offsets, font and text options, and its stored layout for every
// transfer visitor (the stored order puts font size and style before the
// alignment).
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

// An engine-object reference held as its instance ID. Streams of stored files
// (flag 0x1) hold the stored pair; other streams the ID itself with path 0.
struct GUIStyleReference
{
    int32_t instanceID = 0;

    template<class V> void TransferNamed(V& transfer, const char* name, const char* typeName);
};

struct GUIStyleState
{
    GUIStyleReference m_Background;
    ColorRGBA m_TextColor = {0.0f, 0.0f, 0.0f, 1.0f};

    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class V> void Transfer(V& transfer)
    {
        m_Background.TransferNamed(transfer, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    static constexpr int kStateCount = 8;

    GUIStyle() = default;
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;

    static const char* GetTypeString() { return "GUIStyle"; }
    template<class V> void Transfer(V& transfer);
    // The eight state backgrounds, then the font; nothing else is visited.
    void RemapReferences(PPtrRemapTransfer& transfer) { Transfer(transfer); }

    GUIStyleState& State(int index) { return (&m_Normal)[index]; }
    const GUIStyleState& State(int index) const { return (&m_Normal)[index]; }

    EngineString m_Name{kMemString};
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    GUIStyleReference m_Font;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = {0.0f, 0.0f};
    // Not stored; copied with the value.
    Vector2f m_ClipOffset = {0.0f, 0.0f};
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
};

template<class V> void GUIStyleReference::TransferNamed(V& transfer, const char* name, const char* typeName)
{
    if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
    {
        transfer.BeginField(name, typeName, nullptr, 0);
        int32_t fileID = 0;
        int64_t pathID = 0;
        transfer.Transfer(fileID, "m_FileID", kPPtrFieldMetaFlags);
        transfer.Transfer(pathID, "m_PathID", kPPtrFieldMetaFlags);
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<V, PPtrRemapTransfer>)
    {
        transfer.TransferInstanceID(instanceID);
    }
    else if constexpr (std::is_same_v<V, SafeReadTransfer>)
    {
        ConversionFunction converter = nullptr;
        const int32_t found = transfer.BeginField(name, typeName, &converter, true);
        if (found == kSafeReadFieldAbsent)
            return;
        if (found == kSafeReadTypeDiffers)
        {
            if (converter != nullptr)
                converter(&instanceID, transfer);
        }
        else
        {
            int32_t fileID = 0;
            int64_t pathID = 0;
            if (transfer.HasFlag(kReadWriteFromSerializedFile))
                InstanceIDToStoredPPtr(instanceID, transfer, fileID, pathID);
            else
                fileID = instanceID;
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
            instanceID = transfer.HasFlag(kReadWriteFromSerializedFile) ? StoredPPtrToInstanceID(fileID, pathID, transfer)
                                                                        : fileID;
        }
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<V, BinaryWriteTransfer>)
    {
        int32_t fileID = instanceID;
        int64_t pathID = 0;
        if (transfer.HasFlag(kReadWriteFromSerializedFile))
            InstanceIDToStoredPPtr(instanceID, transfer, fileID, pathID);
        transfer.TransferBasicData(fileID);
        transfer.TransferBasicData(pathID);
    }
    else
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        transfer.TransferBasicData(fileID);
        transfer.TransferBasicData(pathID);
        instanceID = transfer.HasFlag(kReadWriteFromSerializedFile) ? StoredPPtrToInstanceID(fileID, pathID, transfer)
                                                                    : fileID;
    }
}

template<class V> void GUIStyle::Transfer(V& transfer)
{
    static const char* const kStates[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                     "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    transfer.Transfer(m_Name, "m_Name");
    for (int i = 0; i < kStateCount; ++i)
        transfer.Transfer(State(i), kStates[i]);
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    m_Font.TransferNamed(transfer, "m_Font", "PPtr<Font>");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    if constexpr (requires { transfer.Align(); })
        transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    if constexpr (requires { transfer.Align(); })
        transfer.Align();
}
