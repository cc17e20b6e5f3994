// The host side of the page's one native command: an HTTP request carried out by the host.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvane::bridge {

// Text written before and after a result's JSON text in the same buffer, so that a caller that
// wraps the result (the host's reply envelope) copies no large body to do so. Views of text that
// lives as long as the calls (constants).
struct ResultFraming {
  std::string_view before;
  std::string_view after;
};

struct FetchOutcome {
  bool rejected = false;  // true: the argument could not be decoded; `text` is the rejection text
  std::string text;       // otherwise the result record's JSON text, framed
};

// Decodes the argument JSON ({"request": ...}), performs the request, encodes the result. Blocking.
FetchOutcome native_http_fetch(std::string_view args_json, ResultFraming framing = {});

// Runs native_http_fetch on a thread of its own (no fixed pool) and calls `done` once, on that
// thread; when that call throws std::bad_alloc, once more with a small failure result. Whatever
// `done` throws ends there.
void start_native_http_fetch(std::string args_json, std::function<void(FetchOutcome)> done,
                             ResultFraming framing = {});

}  // namespace korvane::bridge
