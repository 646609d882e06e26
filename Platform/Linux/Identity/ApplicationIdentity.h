#pragma once
// How the application was installed, its sandbox, version, installer and
// identifier. Each query answers a fresh value; nothing is cached.
#include <cstdint>

class EngineString;

int32_t GetInstallMode();
int32_t GetSandboxType();
// A copy of the player settings' bundle version, under that text's label;
// empty while no settings are loaded.
EngineString GetVersion();
EngineString GetInstallerName();
EngineString GetApplicationIdentifier();

// The record made at start-up and freed at shut-down; null outside.
struct ApplicationIdentityRecord;
ApplicationIdentityRecord* GetApplicationIdentityRecord();
