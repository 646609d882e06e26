#pragma once
// A fixed-size list of callbacks that subsystems use to announce events to
// each other without direct calls. Header-only on purpose: the message entry
// point keeps its own list of this kind and sits below orvix_core.

#include <cstdint>

#include "Runtime/Logging/LogMessage.h"

// Named in the refusal message; the list holds one callback more than this.
constexpr unsigned kMaxCallback = 64;

template<typename Signature> class FixedCallbackList;

template<typename Result, typename... Args> class FixedCallbackList<Result(Args...)>
{
public:
    using Callback = Result (*)(Args...);
    using CallbackWithUserData = Result (*)(const void* userData, Args...);

    static constexpr unsigned kCapacity = kMaxCallback + 1;

    constexpr FixedCallbackList() = default;

    bool Register(Callback function) { return Append(reinterpret_cast<AnyFunction>(function), nullptr, false); }

    bool Register(CallbackWithUserData function, const void* userData)
    {
        return Append(reinterpret_cast<AnyFunction>(function), userData, true);
    }

    // Removes the first entry of this function and user data; later entries
    // move down so the order of registration stays.
    bool Unregister(Callback function) { return Remove(reinterpret_cast<AnyFunction>(function), nullptr); }
    bool Unregister(CallbackWithUserData function, const void* userData)
    {
        return Remove(reinterpret_cast<AnyFunction>(function), userData);
    }

    // -1 when absent; owners that must not register twice ask first.
    int IndexOf(Callback function) const { return Find(reinterpret_cast<AnyFunction>(function), nullptr); }
    int IndexOf(CallbackWithUserData function, const void* userData) const
    {
        return Find(reinterpret_cast<AnyFunction>(function), userData);
    }

    // The count is read again at every step, so callbacks registered by a
    // callback run in the same pass.
    void Invoke(Args... args)
    {
        for (unsigned i = 0; i < m_Count; ++i)
            InvokeAt(i, args...);
    }

    void InvokeAt(unsigned index, Args... args)
    {
        const Entry& entry = m_Entries[index];
        if (entry.hasUserData)
            reinterpret_cast<CallbackWithUserData>(entry.function)(entry.userData, args...);
        else
            reinterpret_cast<Callback>(entry.function)(args...);
    }

    unsigned Count() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    void Clear() { m_Count = 0; }

private:
    using AnyFunction = void (*)();

    struct Entry
    {
        AnyFunction function = nullptr;
        const void* userData = nullptr;
        bool hasUserData = false;
    };

    bool Append(AnyFunction function, const void* userData, bool hasUserData)
    {
        if (m_Count > kMaxCallback)
        {
            LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", 172,
                       kLogModeError | kLogModeSevere, 0, 0, 0);
            return false;
        }
        m_Entries[m_Count++] = Entry{function, userData, hasUserData};
        return true;
    }

    bool Remove(AnyFunction function, const void* userData)
    {
        const int index = Find(function, userData);
        if (index < 0)
            return false;
        for (unsigned i = static_cast<unsigned>(index); i + 1 < m_Count; ++i)
            m_Entries[i] = m_Entries[i + 1];
        --m_Count;
        return true;
    }

    int Find(AnyFunction function, const void* userData) const
    {
        for (unsigned i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].function == function && m_Entries[i].userData == userData)
                return static_cast<int>(i);
        }
        return -1;
    }

    Entry m_Entries[kCapacity] = {};
    uint32_t m_Count = 0;
};
