#include "execute.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <memory>
#include <variant>

#include "failures.h"
#include "header_rules.h"
#include "method.h"
#include "reason_phrases.h"
#include "redirect_policy.h"
#include "request_url.h"
#include "trust_store.h"

namespace korvane::bridge {
namespace {

constexpr long kTlsVersions =
    static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3);

constexpr int kMaxRedirects = 10;
// Reserved up front from an announced length at most; larger bodies grow the buffer.
constexpr curl_off_t kMaxReserve = curl_off_t{8} << 20;

std::string failure(ResultFraming framing, std::string_view phrase,
                    const std::optional<std::string>& url = {},
                    std::optional<std::string> kind = std::nullopt) {
  std::string text(phrase);
  if (url) text += " for url (" + *url + ")";
  return encode_response(failure_response(std::move(text), std::move(kind)), framing);
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, CurlDeleter>;

bool curl_ready() {
  // Calls may still run while the process exits: a plain bool, and OpenSSL (libcurl's TLS)
  // told not to free its global state at exit under them.
  static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1 &&
                            curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// What the callbacks gather while the transfer runs.
struct Transfer {
  CURL* handle = nullptr;
  ResultFraming framing;
  std::chrono::milliseconds silence{};
  std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
  curl_off_t last_down = 0;
  curl_off_t last_up = 0;
  bool went_silent = false;

  // The address rule for the current hop: the previous hop's connection (none for the first),
  // and, through a proxy, the class judged from the host name.
  std::optional<AddressClass> previous_address;
  bool same_origin_hop = true;
  std::optional<AddressClass> proxied_host;
  AddressClass connected = AddressClass::Public;
  bool address_refused = false;

  // The head being received; a new status line (interim 1xx, redirect) starts over.
  int status = 0;
  bool head_done = false;
  bool has_location = false;
  ResponseHeaderMap headers;
  // The final head's result, from its first body byte on; the body goes straight into it.
  std::optional<ResultText> result;
  std::size_t discarded = 0;     // bytes of the call's redirect bodies, read and dropped
  bool body_unreadable = false;  // over kMaxReplyText, or out of memory

  bool redirect() const { return head_done && status >= 300 && status < 400 && has_location; }
  bool final_head() const { return head_done && status >= 200 && !redirect(); }

  void start_hop() {
    status = 0;
    head_done = false;
    has_location = false;
    headers.clear();
    result.reset();
  }
};

int status_of(std::string_view status_line) {
  // "HTTP/1.1 404 Whatever": the code is the three digits after the first space.
  auto space = status_line.find(' ');
  if (space == std::string_view::npos || status_line.size() < space + 4) return 0;
  int code = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    char c = status_line[i];
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  transfer.last_activity = std::chrono::steady_clock::now();
  if (line.substr(0, 5) == "HTTP/") {
    transfer.start_hop();
    transfer.status = status_of(line);
  } else if (line == "\r\n" || line == "\n") {
    transfer.head_done = true;
  } else if (!transfer.head_done) {
    try {
      transfer.headers.add_line(line);
    } catch (...) {
      return 0;
    }
    // A 3xx that names a location is a redirect; such a head is not the final one.
    auto colon = line.find(':');
    if (colon != std::string_view::npos && lower_ascii(line.substr(0, colon)) == "location" &&
        line.find_first_not_of(" \t\r\n", colon + 1) != std::string_view::npos) {
      transfer.has_location = true;
    }
  }
  // Lines after the head (trailers) are not part of the header map.
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  if (!transfer.final_head()) {
    // A redirect's body is not the result, but one that never ends must not keep the call going.
    transfer.discarded += length;
    if (transfer.discarded <= kMaxReplyText) return length;
    transfer.body_unreadable = true;
    return 0;  // aborts the transfer
  }
  try {
    if (!transfer.result) {
      curl_off_t announced = -1;
      curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      transfer.result.emplace(
          transfer.framing, transfer.status, reason_phrase(transfer.status),
          transfer.headers.values(),
          static_cast<std::size_t>(std::clamp(announced, curl_off_t{0}, kMaxReserve)),
          kMaxReplyText);
    }
    if (!transfer.result->append_body({data, length})) {
      transfer.body_unreadable = true;
      return 0;
    }
  } catch (...) {
    transfer.body_unreadable = true;
    return 0;
  }
  return length;
}

int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& transfer = *static_cast<Transfer*>(user);
  auto now = std::chrono::steady_clock::now();
  if (down != transfer.last_down || up != transfer.last_up) {
    transfer.last_down = down;
    transfer.last_up = up;
    transfer.last_activity = now;
    return 0;
  }
  if (now - transfer.last_activity >= transfer.silence) {
    transfer.went_silent = true;
    return 1;
  }
  return 0;
}

// Called once the connection of a request stands (new or reused), before anything is sent.
int on_connected(void* user, char* primary_ip, char*, int, int) {
  auto& transfer = *static_cast<Transfer*>(user);
  AddressClass connected = transfer.proxied_host.value_or(classify_address(primary_ip));
  if (transfer.previous_address &&
      !address_allowed(transfer.same_origin_hop, *transfer.previous_address, connected)) {
    transfer.address_refused = true;
    return CURL_PREREQFUNC_ABORT;
  }
  transfer.connected = connected;
  return CURL_PREREQFUNC_OK;
}

// The header lines to send: the hop's members (lower-case names), the default accept, and
// blank entries that keep libcurl from adding a content type and "Expect: 100-continue".
SlistPtr header_list(const std::vector<std::pair<std::string, std::string>>& headers) {
  SlistPtr list;
  auto append = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) throw std::bad_alloc();
    list.release();
    list.reset(grown);
  };
  append("Expect:");
  append("Content-Type:");
  bool has_accept = false;
  for (const auto& [name, value] : headers) {
    std::string lower = lower_ascii(name);
    has_accept = has_accept || lower == "accept";
    // libcurl reads "name:" with a blank value as "remove"; "name;" sends an empty value.
    bool blank = value.find_first_not_of(" \t") == std::string::npos;
    append(blank ? lower + ";" : lower + ": " + value);
  }
  if (!has_accept) append("accept: */*");
  return list;
}

// What stays the same for every hop of the call.
bool configure_call(CURL* handle, Transfer& transfer, const WaitLimits& limits) {
  bool ok = true;
  auto set = [&ok, handle](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(handle, option, value) == CURLE_OK;
  };
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by the loop in run(), hop by hop, on this handle.
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_NOSIGNAL, 1L);

  // Trust: the compiled-in roots and nothing else, for the server and for an https proxy. No
  // CA file or blob: libcurl would copy a blob into every connection and parse it at every TLS
  // start; the roots come from one shared store instead.
  set(CURLOPT_SSLVERSION, kTlsVersions);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_SSL_CTX_FUNCTION, &use_trust_store);
  set(CURLOPT_PROXY_SSLVERSION, kTlsVersions);
  set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
  set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_NOPROXY, "");
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &on_progress);
  set(CURLOPT_XFERINFODATA, &transfer);
  set(CURLOPT_HEADERFUNCTION, &on_header);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_PREREQFUNCTION, &on_connected);
  set(CURLOPT_PREREQDATA, &transfer);
  return ok;
}

// What one hop sends: its URL, proxy, credentials (those of the call's first URL), headers,
// method and body.
bool configure_hop(CURL* handle, const NativeHttpRequest& request, const RequestUrl& first,
                   const std::string& href, const std::optional<std::string>& proxy, const Hop& hop,
                   curl_slist* headers) {
  bool ok = true;
  auto set = [&ok, handle](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(handle, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, href.c_str());
  // The proxy chosen here is final: libcurl must not consult the environment on its own.
  set(CURLOPT_PROXY, proxy ? proxy->c_str() : "");
  set(CURLOPT_HTTPHEADER, headers);

  const char* no_text = nullptr;
  bool credentials = hop.send_user_credentials && first.username;
  set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  set(CURLOPT_USERNAME, credentials ? first.username->c_str() : no_text);
  set(CURLOPT_PASSWORD, credentials && first.password ? first.password->c_str() : no_text);

  // Back to a plain GET first, so that nothing of the previous hop's method stays.
  const std::string name(method_name(hop.method));
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_CUSTOMREQUEST, no_text);
  if (hop.method == Method::Head) {
    set(CURLOPT_NOBODY, 1L);  // a HEAD request carries no body
  } else if (hop.send_body) {
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    set(CURLOPT_POSTFIELDS, request.body->data());
    if (hop.method != Method::Post) set(CURLOPT_CUSTOMREQUEST, name.c_str());
  } else if (hop.method != Method::Get) {
    set(CURLOPT_CUSTOMREQUEST, name.c_str());
  }
  return ok;
}

std::optional<RequestUrl> redirect_target(CURL* handle) {
  const char* text = nullptr;
  curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &text);
  if (text == nullptr) return std::nullopt;
  auto parsed = parse_request_url(text);
  if (auto* url = std::get_if<RequestUrl>(&parsed)) return std::move(*url);
  return std::nullopt;
}

std::string run(const NativeHttpRequest& request, const EnvLookup& env, ResultFraming framing,
                const WaitLimits& limits) {
  if (!curl_ready()) return failure(framing, kSetupFailed);
  CurlPtr handle(curl_easy_init());
  if (!handle) return failure(framing, kSetupFailed);

  auto parsed = parse_request_url(request.url);
  if (auto* problem = std::get_if<UrlProblem>(&parsed))
    return failure(framing, kBuildFailed, problem->parsed_url);
  const RequestUrl& url = std::get<RequestUrl>(parsed);
  const std::string href = url.href();
  if (first_invalid_header(request.headers)) return failure(framing, kBuildFailed, href);

  Transfer transfer;
  transfer.handle = handle.get();
  transfer.framing = framing;
  transfer.silence = limits.silence;
  if (!configure_call(handle.get(), transfer, limits)) return failure(framing, kSetupFailed);

  Method method = map_method(request.method);
  Hop hop{method, request.body && method != Method::Head, request.headers,
          url.username.has_value()};
  RequestUrl current = url;
  std::string previous_href;
  const auto deadline = std::chrono::steady_clock::now() + request.timeout;
  for (int redirects = 0;; ++redirects) {
    const std::string current_href = current.href();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return failure(framing, kSendFailed, href);
    SlistPtr headers = header_list(hop.headers);
    auto proxy = select_proxy(current.scheme, current.host, env);
    if (!configure_hop(handle.get(), request, url, current_href, proxy, hop, headers.get()) ||
        curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(left.count())) !=
            CURLE_OK)
      return failure(framing, kSetupFailed);
    // Through a proxy the connected address is the proxy's: judge the hop by its host name
    // (an IP literal or "localhost"; other names count as public).
    transfer.proxied_host =
        proxy ? std::optional<AddressClass>(classify_host(current.host)) : std::nullopt;
    transfer.start_hop();

    CURLcode code = curl_easy_perform(handle.get());
    if (transfer.address_refused) return failure(framing, kRedirectFailed, previous_href);
    if (transfer.body_unreadable) {
      transfer.result.reset();
      return failure(framing, kReadFailed, current_href);
    }
    if (code != CURLE_OK && (transfer.went_silent || !transfer.final_head())) {
      if (untrusted_issuer(handle.get(), code))
        return failure(framing, kSendFailed, href, std::string(kUntrustedCertificate));
      return failure(framing, kSendFailed, href);
    }
    // Out of time within the body: no answer rather than a cut one that looks whole.
    if (code == CURLE_OPERATION_TIMEDOUT) {
      transfer.result.reset();
      return failure(framing, kReadFailed, current_href);
    }

    if (transfer.redirect()) {
      auto target = redirect_target(handle.get());
      std::optional<Hop> next;
      if (redirects < kMaxRedirects && target)
        next = next_hop(hop, transfer.status, current, *target);
      if (!next) return failure(framing, kRedirectFailed, current_href);
      transfer.previous_address = transfer.connected;
      transfer.same_origin_hop = same_origin(current, *target);
      hop = std::move(*next);
      current = std::move(*target);
      previous_href = current_href;
      continue;
    }

    // A body that breaks off after the head is dropped; the status and headers still stand.
    if (code == CURLE_OK && transfer.result) return std::move(*transfer.result).finish();
    transfer.result.reset();
    return ResultText(framing, transfer.status, reason_phrase(transfer.status),
                      transfer.headers.values(), 0)
        .finish();
  }
}

}  // namespace

std::string execute_request(const NativeHttpRequest& request, const EnvLookup& env,
                            ResultFraming framing, const WaitLimits& limits) {
  try {
    return run(request, env, framing, limits);
  } catch (...) {
    // Out of memory while preparing or finishing the call: still an answer, never a crash.
    return failure(framing, kSendFailed);
  }
}

}  // namespace korvane::bridge
