// The version text shown on the about screen.
#pragma once

#include <string>

// The compiler's build date ("Nov  7 2026") as "2026.11.07".
std::string version_from_build_date(const char* date);
