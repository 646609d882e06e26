#pragma once
// Every playable graph of the process pauses and resumes with the player.
// The graphs themselves join the registry as the director grows them; until
// then it keeps the player's paused state for the graphs that will read it.

class PlayableGraphRegistry
{
public:
    void SetPlayerPaused(bool paused) { m_PlayerPaused = paused; }
    bool IsPlayerPaused() const { return m_PlayerPaused; }

private:
    bool m_PlayerPaused = false;
};

// The process's one registry; main thread only.
PlayableGraphRegistry& GetPlayableGraphRegistry();
