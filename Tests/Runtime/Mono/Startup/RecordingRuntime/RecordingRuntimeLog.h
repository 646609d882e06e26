#pragma once
#include <string>

void RecordCall(const std::string& call);
