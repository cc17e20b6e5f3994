// The compiled-in roots as one OpenSSL certificate store, parsed once and then only read.
#pragma once

#include <curl/curl.h>

namespace korvane::bridge {

// A CURLOPT_SSL_CTX_FUNCTION: gives the TLS context of a connection (to the server or to an
// https proxy) the shared store, so that no call parses the ~140 roots again. Fails the
// connection when the store could not be built.
CURLcode use_trust_store(CURL* handle, void* ssl_ctx, void* unused);

// Whether a failed transfer's `code` is a refused certificate whose chain leads to none of the
// trusted roots (a private or self-signed CA), as opposed to one that has expired or names
// another host, which says nothing of who signed it.
bool untrusted_issuer(CURL* handle, CURLcode code);

}  // namespace korvane::bridge
