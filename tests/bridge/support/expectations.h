// Checks shared by the tests against real peers.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fetch.h"

namespace korvane::bridge::testing {

// The failure shape: ok false, status 0, empty status text, headers and body, and exactly
// `phrase`, followed by the URL in parentheses when one is given; an errorKind member exactly
// when `kind` is given.
inline void expect_failure(const Answer& answer, const std::string& phrase,
                           const std::string& url = "",
                           const std::optional<std::string>& kind = std::nullopt) {
  ASSERT_FALSE(answer.rejected) << answer.text;
  const Json& json = answer.json;
  EXPECT_EQ(json["ok"], false);
  EXPECT_EQ(json["status"], 0);
  EXPECT_EQ(json["statusText"], "");
  EXPECT_EQ(json["headers"], Json::object());
  EXPECT_EQ(json["body"], "");
  ASSERT_TRUE(json.contains("error")) << answer.text;
  EXPECT_EQ(json["error"], url.empty() ? phrase : phrase + " for url (" + url + ")");
  if (kind) {
    EXPECT_EQ(json.value("errorKind", Json()), *kind) << answer.text;
  } else {
    EXPECT_FALSE(json.contains("errorKind")) << answer.text;
  }
}

inline void expect_success(const Answer& answer, int status) {
  ASSERT_FALSE(answer.rejected) << answer.text;
  EXPECT_EQ(answer.json["status"], status) << answer.text;
  EXPECT_FALSE(answer.json.contains("error")) << answer.text;
}

}  // namespace korvane::bridge::testing
