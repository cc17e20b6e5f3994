// The host side of the page's one native command: an HTTP request carried out by the host.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvane::bridge {

struct FetchOutcome {
  bool rejected = false;  // true: the argument could not be decoded; `text` is the rejection text
  std::string text;       // otherwise the result record's JSON text
};

// Decodes the argument JSON ({"request": ...}), performs the request, encodes the result. Blocking.
FetchOutcome native_http_fetch(std::string_view args_json);

// Runs native_http_fetch on a thread of its own (no fixed pool) and calls `done` once, on that
// thread; when that call throws std::bad_alloc, once more with a small failure result. Whatever
// `done` throws ends there.
void start_native_http_fetch(std::string args_json, std::function<void(FetchOutcome)> done);

}  // namespace korvane::bridge
