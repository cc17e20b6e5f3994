/*
 * Serves scripted HTTP/1.1 replies from background threads: one thread accepts, and each accepted
 * connection gets a worker that reads a request, records it, calls the handler and writes the
 * reply, then looks for the next request on the same socket. The constructor listens before it
 * starts the accepting thread, so the port is known and clients can connect as soon as it returns.
 * Stopping is cooperative: the destructor sets stopping_, which the loops check between short
 * polls or sleeps. The mutex guards what workers write and tests read. The handler runs on the
 * worker's thread without that lock, so state it shares between connections needs its own.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace korvane::bridge::testing {
namespace {

// Changes A to Z only, whatever the locale; bytes outside ASCII pass through as they came.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The result is a view into the argument, so that text must outlive it; a value of blanks alone
// becomes empty.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Repeated headers are all kept, in the order received, so a test can tell one header sent twice
// from one sent once.
std::vector<std::string> RecordedRequest::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(name)) found.push_back(value);
  }
  return found;
}

// An absent header gives nullopt, while a header present with an empty value gives an empty
// string.
std::optional<std::string> RecordedRequest::value(std::string_view name) const {
  auto found = values(name);
  if (found.empty()) return std::nullopt;
  return found.front();
}

// Content-Length is added after the caller's headers, from the size of the body. For example
// respond(200, "hi", {}, "OK") gives "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi".
Reply respond(int status, std::string_view body,
              std::vector<std::pair<std::string, std::string>> headers, std::string_view reason) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
  bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  bytes += body;
  return Reply{std::move(bytes)};
}

// Owns the context, so it is also freed when the constructor throws over a bad certificate.
struct TestServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

// One accepted socket, plain or TLS; reads wake up regularly to notice the server stopping.
struct TestServer::Connection {
  int socket;
  SSL* ssl = nullptr;
  const std::atomic<bool>& stopping;

  // The TLS goodbye is written through the socket, so it has to come before the close.
  ~Connection() {
    if (ssl != nullptr) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    ::close(socket);
  }

  // >0 bytes read, 0 at the end of the stream or when stopping, <0 on error.
  long read(char* buffer, std::size_t size) {
    while (!stopping.load()) {
      pollfd waiter{socket, POLLIN, 0};
      // OpenSSL may already hold decrypted bytes from an earlier record. The socket would not poll
      // readable for those, so they are read without waiting.
      bool pending = ssl != nullptr && SSL_pending(ssl) > 0;
      if (!pending && ::poll(&waiter, 1, 100) == 0) continue;
      if (ssl == nullptr) return ::recv(socket, buffer, size, 0);
      int n = SSL_read(ssl, buffer, static_cast<int>(size));
      if (n > 0) return n;
      int error = SSL_get_error(ssl, n);
      // Only part of a TLS record, or a record without application data, has come so far: wait for
      // more instead of reporting an error.
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) continue;
      return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    return 0;
  }

  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      // Either call may take only part of the bytes, so the loop carries on with the rest.
      // MSG_NOSIGNAL makes a client that hung up an error return here, not a signal that ends the
      // test process.
      long n = ssl != nullptr ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()))
                              : ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
};

TestServer::TestServer(Handler handler, std::optional<TlsOptions> tls, std::string host)
    : TestServer(std::move(handler), std::move(tls), std::move(host), false) {}

// The four-argument constructor is private, out of reach of make_unique. The null handler is never
// called, because serve() returns before it reads a request.
std::unique_ptr<TestServer> TestServer::silent() {
  return std::unique_ptr<TestServer>(new TestServer(nullptr, std::nullopt, "127.0.0.1", true));
}

TestServer::TestServer(Handler handler, std::optional<TlsOptions> tls, std::string host,
                       bool silent)
    : handler_(std::move(handler)), host_(std::move(host)), silent_(silent) {
  if (tls) {
    tls_ = std::make_unique<Tls>();
    tls_->context = SSL_CTX_new(TLS_server_method());
    if (tls->max_version != 0) {
      // OpenSSL's default security level can rule out old protocols even when the maximum version
      // names one; level 0 and no minimum leave max_version as the limit.
      SSL_CTX_set_security_level(tls_->context, 0);
      SSL_CTX_set_min_proto_version(tls_->context, 0);
      SSL_CTX_set_max_proto_version(tls_->context, tls->max_version);
    }
    // The BIO reads the PEM text in place without copying it, so the strings in `tls` must stay
    // alive until parsing is done.
    BIO* cert_bio =
        BIO_new_mem_buf(tls->certificate_pem.data(), static_cast<int>(tls->certificate_pem.size()));
    BIO* key_bio = BIO_new_mem_buf(tls->key_pem.data(), static_cast<int>(tls->key_pem.size()));
    X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    bool loaded = cert != nullptr && key != nullptr &&
                  SSL_CTX_use_certificate(tls_->context, cert) == 1 &&
                  SSL_CTX_use_PrivateKey(tls_->context, key) == 1;
    // The context holds its own references to the certificate and key by now, so these are dropped
    // whether or not loading worked.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(cert_bio);
    BIO_free(key_bio);
    if (!loaded) throw std::runtime_error("test server: unusable certificate or key");
    SSL_CTX_set_alpn_select_cb(
        tls_->context,
        [](SSL*, const unsigned char** out, unsigned char* out_length, const unsigned char* in,
           unsigned int in_length, void* self) -> int {
          auto* server = static_cast<TestServer*>(self);
          std::vector<std::string> offers;
          // The offers are packed as a length byte followed by that many characters. For h2 and
          // http/1.1 the entries start at 0 and 3, and the list ends at 12.
          for (unsigned int at = 0; at < in_length; at += 1 + in[at]) {
            offers.emplace_back(reinterpret_cast<const char*>(in + at + 1), in[at]);
          }
          {
            std::lock_guard lock(server->mutex_);
            server->alpn_offers_ = offers;
          }
          for (unsigned int at = 0; at < in_length; at += 1 + in[at]) {
            if (std::string_view(reinterpret_cast<const char*>(in + at + 1), in[at]) ==
                "http/1.1") {
              *out = in + at + 1;
              *out_length = in[at];
              return SSL_TLSEXT_ERR_OK;
            }
          }
          // The handshake goes on without an agreed protocol when http/1.1 is not among the
          // offers.
          return SSL_TLSEXT_ERR_NOACK;
        },
        this);
  }

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // The port stays 0, so the system picks a free one; getsockname then reads it back into the same
  // structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  if (::inet_pton(AF_INET, host_.c_str(), &address.sin_addr) != 1 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, SOMAXCONN) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("test server: cannot listen on " + host_);
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
  // The order matters: once the accepting thread is joined, nothing else uses listener_ or adds to
  // workers_, so the one can be closed and the others joined.
  stopping_ = true;
  acceptor_.join();
  ::close(listener_);
  for (auto& worker : workers_) worker.thread.join();
}

std::string TestServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://" + host_ + ":" + std::to_string(port_) +
         std::string(path);
}

std::vector<RecordedRequest> TestServer::requests() const {
  // Returns a copy made under the lock, so the caller can look through it while workers record
  // more.
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> TestServer::alpn_offers() const {
  std::lock_guard lock(mutex_);
  return alpn_offers_;
}

std::string TestServer::server_name() const {
  std::lock_guard lock(mutex_);
  return server_name_;
}

void TestServer::accept_loop() {
  while (!stopping_.load()) {
    pollfd waiter{listener_, POLLIN, 0};
    if (::poll(&waiter, 1, 100) <= 0) continue;
    int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    ++connections_;
    // Finished workers are joined as new ones start, so that long runs keep few threads.
    std::erase_if(workers_, [](Worker& worker) {
      // The flag is set after serve() has returned, so this join does not hold up accepting.
      if (!worker.finished->load()) return false;
      worker.thread.join();
      return true;
    });
    // Shared by the thread and its Worker entry, so it stays in place when the vector moves its
    // entries.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([this, socket, finished] {
                          serve(socket);
                          *finished = true;
                        }),
                        finished});
  }
}

void TestServer::serve(int socket) {
  // Its destructor closes the socket on every return below.
  Connection connection{socket, nullptr, stopping_};
  if (silent_) {
    while (!stopping_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return;
  }
  if (tls_) {
    connection.ssl = SSL_new(tls_->context);
    SSL_set_fd(connection.ssl, socket);
    while (true) {
      int result = SSL_accept(connection.ssl);
      if (result == 1) break;
      int error = SSL_get_error(connection.ssl, result);
      if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) || stopping_.load())
        return;
    }
    // Recorded only after a complete handshake, whereas the ALPN offers are stored during it, even
    // if the client then refuses the certificate.
    if (const char* name = SSL_get_servername(connection.ssl, TLSEXT_NAMETYPE_host_name)) {
      std::lock_guard lock(mutex_);
      server_name_ = name;
    }
  }

  // Lives across requests: bytes read beyond one request are the start of the next.
  std::string buffer;
  char chunk[16384];
  while (!stopping_.load()) {
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      long n = connection.read(chunk, sizeof chunk);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    RecordedRequest request;
    std::string_view head(buffer.data(), head_end);
    auto line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    auto first_space = request_line.find(' ');
    auto second_space = request_line.find(' ', first_space + 1);
    request.method = std::string(request_line.substr(0, first_space));
    request.target =
        std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
    std::size_t content_length = 0;
    bool close_after = false;
    // Each turn starts at the line break before a header. The head excludes the blank line, so the
    // last header has no break after it: `next` is npos and the loop ends.
    while (line_end != std::string_view::npos && line_end < head.size()) {
      auto next = head.find("\r\n", line_end + 2);
      std::string_view line = head.substr(
          line_end + 2, (next == std::string_view::npos ? head.size() : next) - line_end - 2);
      auto colon = line.find(':');
      if (colon != std::string_view::npos) {
        std::string name(line.substr(0, colon));
        std::string value(trim(line.substr(colon + 1)));
        if (lower(name) == "content-length") {
          request.has_content_length = true;
          content_length = std::stoull(value);
        }
        if (lower(name) == "connection" && lower(value) == "close") close_after = true;
        request.headers.emplace_back(std::move(name), std::move(value));
      }
      line_end = next;
    }
    // Drops the head and its four-byte terminator. `head` and the views taken from it point into
    // the buffer, so parsing must be finished by now.
    buffer.erase(0, head_end + 4);
    while (buffer.size() < content_length) {
      long n = connection.read(chunk, sizeof chunk);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    request.body = buffer.substr(0, content_length);
    buffer.erase(0, content_length);
    {
      std::lock_guard lock(mutex_);
      // Recorded before the handler runs, so the request counts even when the reply is delayed or
      // cannot be written.
      requests_.push_back(request);
    }

    Reply reply = handler_(request);
    auto deadline = std::chrono::steady_clock::now() + reply.delay;
    // Sleeps in slices of at most 10 ms, so a long delay does not hold up the server's destructor.
    while (!stopping_.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          std::chrono::milliseconds(10), deadline - std::chrono::steady_clock::now()));
    }
    if (!connection.write(reply.bytes)) return;
    for (std::uint64_t i = 0; i < reply.repeats && !stopping_.load(); ++i) {
      if (reply.pause.count() > 0) std::this_thread::sleep_for(reply.pause);
      if (!connection.write(reply.repeated)) return;
    }
    if (!reply.last.empty() && !connection.write(reply.last)) return;
    if (reply.stall) {
      while (!stopping_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return;
    }
    if (reply.close || close_after) return;
  }
}

}  // namespace korvane::bridge::testing
