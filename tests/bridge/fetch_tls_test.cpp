// HTTPS: the server is verified against the compiled-in roots (here with the build's test CA
// added), over TLS 1.2 or 1.3, offering HTTP/1.1 alone.
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "support/expectations.h"
#include "support/fetch.h"
#include "support/test_certificates.h"
#include "support/test_server.h"

namespace korvane::bridge::testing {
namespace {

TestServer::Handler answer_ok() {
  return [](const RecordedRequest& request) {
    return respond(200, "secure " + request.target, {}, "OK");
  };
}

class Tls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test_ca_dir().empty()) GTEST_SKIP() << "the build's test root came without a key";
  }
};

TEST_F(Tls, CertificateUnderTheTestRootIsAccepted) {
  TestServer server(answer_ok(), loopback_certificate());
  Answer answer = fetch(server.url("/v1/schema"));
  expect_success(answer, 200);
  EXPECT_EQ(answer.json["body"], "secure /v1/schema");
  EXPECT_EQ(server.alpn_offers(), std::vector<std::string>{"http/1.1"});
}

TEST_F(Tls, HostNameIsSentAndChecked) {
  TestServer server(answer_ok(), loopback_certificate());
  std::string url = "https://localhost:" + std::to_string(server.port()) + "/named";
  expect_success(fetch(url), 200);
  EXPECT_EQ(server.server_name(), "localhost");
}

struct Rejected {
  const char* name;
  CertificateRequest certificate;
  // Only a certificate that no trusted root signed is told apart; the others name no signer.
  std::optional<std::string> kind;
};

void PrintTo(const Rejected& rejected, std::ostream* out) { *out << rejected.name; }

class TlsRejects : public Tls, public ::testing::WithParamInterface<Rejected> {};

TEST_P(TlsRejects, WithASendFailureThatNamesOnlyAnUntrustedSigner) {
  TestServer server(answer_ok(), issue_certificate(GetParam().certificate));
  expect_failure(fetch(server.url("/v1/schema")), "sending the request failed",
                 server.url("/v1/schema"), GetParam().kind);
  EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsRejects,
    ::testing::Values(
        Rejected{"SelfSigned", {{"localhost"}, {"127.0.0.1"}, -3600, 86400, true}, "certificate"},
        Rejected{"WrongHost", {{"wrong.example"}, {"10.1.2.3"}, -3600, 86400, false}, {}},
        Rejected{"Expired", {{"localhost"}, {"127.0.0.1"}, -86400 * 10, -86400, false}, {}},
        Rejected{"NotYetValid", {{"localhost"}, {"127.0.0.1"}, 86400, 86400 * 10, false}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tls, ProtocolsOlderThanTls12AreRefused) {
  TlsOptions options = loopback_certificate();
  options.max_version = TLS1_1_VERSION;
  TestServer server(answer_ok(), options);
  expect_failure(fetch(server.url("/old")), "sending the request failed", server.url("/old"));
}

}  // namespace
}  // namespace korvane::bridge::testing
