// Calling the bridge the way the host does, and reading its answer.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::bridge::testing {

using Json = nlohmann::ordered_json;

struct Answer {
  bool rejected = false;
  std::string text;
  Json json;  // the parsed result when not rejected
};

// {"request": {"url", "method", "headers", "body"?}}; body nullopt leaves the member out.
Json request_args(const std::string& url, const std::string& method = "GET",
                  Json headers = Json::object(), std::optional<std::string> body = std::nullopt);

Answer fetch_args(const Json& args);
Answer fetch(const std::string& url, const std::string& method = "GET",
             Json headers = Json::object(), std::optional<std::string> body = std::nullopt);

// Sets (or, with nullopt, unsets) environment variables for the life of the guard.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::vector<std::pair<std::string, std::optional<std::string>>> values);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The variables a bridge call reads; tests start with all of them unset.
const std::vector<std::string>& proxy_variables();

}  // namespace korvane::bridge::testing
