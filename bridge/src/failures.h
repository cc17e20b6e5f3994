// The fixed phrases of failure results, one per kind of failure; the URL follows when one
// was parsed ("sending the request failed for url (https://...)"). Never the cause beneath.
#pragma once

#include <string_view>

namespace korvane::bridge {

inline constexpr std::string_view kSetupFailed = "setting up the HTTP client failed";
inline constexpr std::string_view kBuildFailed = "building the request failed";
inline constexpr std::string_view kSendFailed = "sending the request failed";
inline constexpr std::string_view kRedirectFailed = "following a redirect failed";
inline constexpr std::string_view kReadFailed = "reading the response failed";

}  // namespace korvane::bridge
