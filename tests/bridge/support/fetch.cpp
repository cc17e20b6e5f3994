#include "fetch.h"

#include <cstdlib>

#include "korvane/bridge/native_http_fetch.h"

namespace korvane::bridge::testing {

Json request_args(const std::string& url, const std::string& method, Json headers,
                  std::optional<std::string> body) {
  Json request = {{"url", url}, {"method", method}, {"headers", std::move(headers)}};
  if (body) request["body"] = *body;
  return Json{{"request", std::move(request)}};
}

Answer fetch_args(const Json& args) {
  FetchOutcome outcome = native_http_fetch(args.dump());
  Answer answer{outcome.rejected, outcome.text, Json()};
  if (!outcome.rejected) answer.json = Json::parse(outcome.text);
  return answer;
}

Answer fetch(const std::string& url, const std::string& method, Json headers,
             std::optional<std::string> body) {
  return fetch_args(request_args(url, method, std::move(headers), std::move(body)));
}

ScopedEnv::ScopedEnv(std::vector<std::pair<std::string, std::optional<std::string>>> values) {
  for (auto& [name, value] : values) {
    const char* previous = std::getenv(name.c_str());
    saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

ScopedEnv::~ScopedEnv() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
}

const std::vector<std::string>& proxy_variables() {
  static const std::vector<std::string> names{"HTTPS_PROXY", "https_proxy", "HTTP_PROXY",
                                              "http_proxy",  "ALL_PROXY",   "all_proxy",
                                              "NO_PROXY",    "no_proxy",    "REQUEST_METHOD"};
  return names;
}

}  // namespace korvane::bridge::testing
