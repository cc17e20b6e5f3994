#include "request_url.h"

#include <gtest/gtest.h>

namespace korvane::bridge {
namespace {

struct Parsed {
  const char* text;
  const char* href;
  std::optional<std::string> username = std::nullopt;
  std::optional<std::string> password = std::nullopt;
};

class UrlParses : public ::testing::TestWithParam<Parsed> {};

TEST_P(UrlParses, AsABrowserWould) {
  auto parsed = parse_request_url(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<RequestUrl>(parsed)) << GetParam().text;
  const auto& url = std::get<RequestUrl>(parsed);
  EXPECT_EQ(url.href(), GetParam().href);
  EXPECT_EQ(url.username, GetParam().username);
  EXPECT_EQ(url.password, GetParam().password);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlParses,
    ::testing::Values(
        Parsed{"https://abc.weaviate.cloud/v1/schema", "https://abc.weaviate.cloud/v1/schema"},
        Parsed{"HTTPS://ABC.Weaviate.Cloud", "https://abc.weaviate.cloud/"},
        Parsed{"http://127.0.0.1:8080/v1/objects?class=A&limit=25",
               "http://127.0.0.1:8080/v1/objects?class=A&limit=25"},
        Parsed{"https://h:443/x", "https://h/x"},  // default port dropped
        Parsed{"http://h:80", "http://h/"}, Parsed{"http://h:/p", "http://h/p"},
        Parsed{"https://h/p#frag", "https://h/p"},  // fragments are not sent
        Parsed{"  \thttps://h/a\nb\r\n ",
               "https://h/ab"},  // blanks trimmed, tabs and breaks dropped
        Parsed{"https:\\\\h\\a\\b?q=\\",
               "https://h/a/b?q=\\"},  // backslashes as slashes before the query
        Parsed{"https:h/p", "https://h/p"}, Parsed{"https:////h/p", "https://h/p"},
        Parsed{"https://h/a b?c d", "https://h/a%20b?c%20d"},
        Parsed{"https://h/\"<>`{}?'\"", "https://h/%22%3C%3E%60%7B%7D?%27%22"},
        Parsed{"https://h/caf\xC3\xA9", "https://h/caf%C3%A9"},
        Parsed{"https://h/%41%zz", "https://h/%41%zz"},  // existing escapes kept as they are
        Parsed{"https://[::1]:8443/p", "https://[::1]:8443/p"},
        Parsed{"https://[::1]/p", "https://[::1]/p"}, Parsed{"https://h?", "https://h/?"},
        Parsed{"https://user:pa%3Ass@h/p", "https://h/p", "user", "pa:ss"},
        Parsed{"https://user@h/", "https://h/", "user", std::nullopt},
        Parsed{"https://:secret@h/", "https://h/", "", "secret"},
        Parsed{"https://a@b:c@h/", "https://h/", "a@b",
               "c"},  // the last @ ends the user information
        Parsed{"https://us%20er:p%C3%A9@h/", "https://h/", "us er", "p\xC3\xA9"}));

struct NotParsed {
  const char* text;
  std::optional<std::string> named;  // how the failure names the URL, if it parsed at all
};

class UrlFails : public ::testing::TestWithParam<NotParsed> {};

TEST_P(UrlFails, WithOrWithoutAName) {
  auto parsed = parse_request_url(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<UrlProblem>(parsed)) << GetParam().text;
  EXPECT_EQ(std::get<UrlProblem>(parsed).parsed_url, GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlFails,
    ::testing::Values(
        NotParsed{"", std::nullopt}, NotParsed{"not a url", std::nullopt},
        NotParsed{"/v1/schema", std::nullopt}, NotParsed{"://h/", std::nullopt},
        NotParsed{"1http://h/", std::nullopt}, NotParsed{"https://", std::nullopt},
        NotParsed{"https:///", std::nullopt}, NotParsed{"https://user@/", std::nullopt},
        NotParsed{"https://h:99999/", std::nullopt}, NotParsed{"https://h:8o/", std::nullopt},
        NotParsed{"https://a b/", std::nullopt}, NotParsed{"https://a<b/", std::nullopt},
        NotParsed{"https://a%00b/", std::nullopt}, NotParsed{"https://[zz]/", std::nullopt},
        NotParsed{"https://[::1/", std::nullopt},
        // other schemes parse but cannot be requested; the name never shows user information
        NotParsed{"ftp://files.example/a", "ftp://files.example/a"},
        NotParsed{"FTP://user:secret@files.example/a", "ftp://files.example/a"},
        NotParsed{"mailto:someone@example.com", "mailto:someone@example.com"},
        NotParsed{"file:///etc/passwd", "file:///etc/passwd"}));

}  // namespace
}  // namespace korvane::bridge
