#pragma once
// GUIStyle fields in managed serialization: the style's entry, last in each
// of the six transfer registries while the module's interface is installed.

// Appends the entry for the managed GUIStyle class the module's interface
// reports; nothing without the interface or the class.
void AddGUIStyleTransferEntries();
