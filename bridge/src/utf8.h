// Text from bytes: UTF-8 with every maximal invalid subsequence replaced by one U+FFFD.
#pragma once

#include <string>

namespace korvane::bridge {

// Repairs `bytes` in place; well-formed input is left untouched (no copy).
void repair_utf8(std::string& bytes);

}  // namespace korvane::bridge
