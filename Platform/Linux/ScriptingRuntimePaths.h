#pragma once
// Where the chosen scripting runtime lies in the data folder.
class EngineString;

// Runtime folder: the data folder's "MonoBleedingEdge" (latest runtime) or
// "Mono"; library: its "x86_64/libmonobdwgc-2.0.so" or "x86_64/libmono.so".
void GetScriptingRuntimePaths(EngineString& libraryPath, EngineString& runtimeFolder);
void GetScriptingRuntimePathsIn(const EngineString& dataFolder, EngineString& libraryPath, EngineString& runtimeFolder);
