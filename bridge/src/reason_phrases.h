// The standard reason phrase of a status code; the server's own phrase is never used.
#pragma once

#include <string_view>

namespace korvane::bridge {

// The phrase from the fixed table, or the empty text for a code the table lacks.
std::string_view reason_phrase(int status);

}  // namespace korvane::bridge
