// The method table: the page's method text to the method sent.
#pragma once

#include <string_view>

namespace korvane::bridge {

enum class Method { Get, Post, Put, Patch, Delete, Head };

// Upper-cases `text` by the full Unicode mapping (no trimming) and looks it up;
// anything that is not POST, PUT, PATCH, DELETE or HEAD is sent as GET.
Method map_method(std::string_view text);

std::string_view method_name(Method method);

}  // namespace korvane::bridge
