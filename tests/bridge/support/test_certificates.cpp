#include "test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace korvane::bridge::testing {
namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* pointer) const { Free(pointer); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

BioPtr memory_bio(const std::string& text) {
  return BioPtr(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

std::string to_pem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string to_pem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) throw std::runtime_error("bad certificate extension " + value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

}  // namespace

std::string test_ca_dir() { return KORVANE_TEST_CA_DIR; }

TlsOptions issue_certificate(const CertificateRequest& request) {
  KeyPtr key(EVP_EC_gen("P-256"));
  CertPtr cert(X509_new());
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7F;
  BIGNUM* serial_number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(serial_number, X509_get_serialNumber(cert.get()));
  BN_free(serial_number);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), request.valid_from_seconds);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), request.valid_until_seconds);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Korvane test server"), -1, -1,
                             0);
  X509_set_pubkey(cert.get(), key.get());

  KeyPtr ca_key;
  CertPtr ca_cert;
  if (request.self_signed) {
    X509_set_issuer_name(cert.get(), subject);
  } else {
    if (test_ca_dir().empty()) throw std::runtime_error("the build has no test CA key");
    std::string ca_pem = read_file(test_ca_dir() + "/ca.pem");
    std::string ca_key_pem = read_file(test_ca_dir() + "/ca.key");
    ca_cert.reset(PEM_read_bio_X509(memory_bio(ca_pem).get(), nullptr, nullptr, nullptr));
    ca_key.reset(PEM_read_bio_PrivateKey(memory_bio(ca_key_pem).get(), nullptr, nullptr, nullptr));
    if (!ca_cert || !ca_key) throw std::runtime_error("unreadable test CA in " + test_ca_dir());
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca_cert.get()));
  }
  X509* issuer = request.self_signed ? cert.get() : ca_cert.get();
  std::string names;
  for (const auto& dns : request.dns_names) names += (names.empty() ? "DNS:" : ",DNS:") + dns;
  for (const auto& ip : request.ip_addresses) names += (names.empty() ? "IP:" : ",IP:") + ip;
  add_extension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
  if (!names.empty()) add_extension(cert.get(), issuer, NID_subject_alt_name, names);
  X509_sign(cert.get(), request.self_signed ? key.get() : ca_key.get(), EVP_sha256());
  return TlsOptions{to_pem(cert.get()), to_pem(key.get())};
}

TlsOptions loopback_certificate() {
  return issue_certificate(CertificateRequest{{"localhost"}, {"127.0.0.1"}});
}

}  // namespace korvane::bridge::testing
