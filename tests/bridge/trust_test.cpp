// The product library trusts the Mozilla root set that the build found, and nothing else:
// not the build's test CA, not the system's certificate store.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/expectations.h"
#include "support/fetch.h"
#include "support/test_certificates.h"
#include "support/test_server.h"
#include "trust_anchors.h"

namespace korvane::bridge::testing {
namespace {

// DER encodings of every certificate in a PEM text.
std::set<std::string> certificates_in(const std::string& pem) {
  std::set<std::string> found;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    unsigned char* der = nullptr;
    int length = i2d_X509(cert, &der);
    found.emplace(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    X509_free(cert);
  }
  BIO_free(bio);
  return found;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(Trust, CompiledInAnchorsAreExactlyTheMozillaSet) {
  std::set<std::string> expected;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KORVANE_MOZILLA_CERT_DIR)) {
    if (entry.path().extension() != ".crt") continue;
    ++files;
    for (const auto& cert : certificates_in(read_file(entry.path()))) expected.insert(cert);
  }
  ASSERT_GE(files, 100U);
  std::set<std::string> compiled = certificates_in(std::string(trust_anchors_pem()));
  EXPECT_EQ(compiled.size(), files);
  EXPECT_TRUE(compiled == expected);
  if (!test_ca_dir().empty()) {
    for (const auto& cert : certificates_in(read_file(test_ca_dir() + "/ca.pem"))) {
      EXPECT_EQ(compiled.count(cert), 0U) << "the test CA is not a product anchor";
    }
  }
}

TEST(Trust, TestCaIsRejectedEvenWhenTheSystemStorePointsAtIt) {
  if (test_ca_dir().empty()) GTEST_SKIP() << "the build's test root came without a key";
  TestServer server([](const RecordedRequest&) { return respond(200, "trusted", {}, "OK"); },
                    loopback_certificate());
  // Signed by a root the product does not hold: the one cause the result names.
  expect_failure(fetch(server.url("/")), "sending the request failed", server.url("/"),
                 "certificate");
  // OpenSSL's default verify locations follow these variables; the bridge must not use them.
  ScopedEnv env({{"SSL_CERT_FILE", test_ca_dir() + "/ca.pem"},
                 {"SSL_CERT_DIR", test_ca_dir()},
                 {"CURL_CA_BUNDLE", test_ca_dir() + "/ca.pem"}});
  expect_failure(fetch(server.url("/")), "sending the request failed", server.url("/"),
                 "certificate");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace korvane::bridge::testing
