// Server certificates for the TLS tests, issued at run time by the build's test CA (or not).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "test_server.h"

namespace korvane::bridge::testing {

struct CertificateRequest {
  std::vector<std::string> dns_names;
  std::vector<std::string> ip_addresses;
  long valid_from_seconds = -3600;  // relative to now
  long valid_until_seconds = 86400;
  bool self_signed = false;  // otherwise issued by the test CA
};

// The folder of the build's test CA (ca.pem, ca.key); empty when the build was given its own
// test root without a key, so that tests cannot issue certificates under it.
std::string test_ca_dir();

// Certificate and key for a TLS test server; throws when the test CA cannot be read.
TlsOptions issue_certificate(const CertificateRequest& request);

// The usual case: valid now, for 127.0.0.1 and localhost, issued by the test CA.
TlsOptions loopback_certificate();

}  // namespace korvane::bridge::testing
