#pragma once
// A rename of a field that an abstract base class declares: the converting
// reader keys renames by the concrete class read, so the rename is entered
// under every concrete class derived from the named one.
void RegisterRenamedSerializedFieldForDerivedClasses(const char* className, const char* oldName, const char* fieldName);
