# Writes a C++ source that defines korvane::bridge::trust_anchors_pem() from PEM certificate files.
# Usage: cmake -DOUTPUT=<file.cpp> -DCERT_DIR=<dir of *.crt> [-DEXTRA_PEM=<file>] -P embed_trust_anchors.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB cert_files "${CERT_DIR}/*.crt")
list(SORT cert_files)
list(LENGTH cert_files cert_count)
if(cert_count LESS 100)
  message(FATAL_ERROR "expected the Mozilla root certificates in ${CERT_DIR} (package ca-certificates), found ${cert_count}")
endif()
if(EXTRA_PEM)
  list(APPEND cert_files "${EXTRA_PEM}")
endif()

set(entries "")
foreach(cert_file IN LISTS cert_files)
  file(READ "${cert_file}" pem)
  string(FIND "${pem}" "-----BEGIN CERTIFICATE-----" begin)
  string(FIND "${pem}" "-----END CERTIFICATE-----" end)
  if(begin EQUAL -1 OR end EQUAL -1)
    message(FATAL_ERROR "${cert_file} holds no PEM certificate")
  endif()
  string(REGEX REPLACE "\r" "" pem "${pem}")
  string(STRIP "${pem}" pem)
  get_filename_component(cert_name "${cert_file}" NAME)
  string(APPEND entries "    // ${cert_name}\n    R\"pem(${pem}\n)pem\"\n")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated at build time from ${CERT_DIR}; do not edit.
#include \"trust_anchors.h\"

namespace korvane::bridge {
namespace {

// One constant array: calls still running while the process exits may read it.
constexpr char kCertificates[] =
${entries};

}  // namespace

std::string_view trust_anchors_pem() { return {kCertificates, sizeof kCertificates - 1}; }

}  // namespace korvane::bridge
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
