// A small HTTP/1.1 server on 127.0.0.1 (or another local address) for the bridge's tests: every
// request is recorded as received, and each reply is raw bytes, so that tests can send what no
// well-behaved server would (broken bodies, odd status lines, bytes outside ASCII in headers).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::bridge::testing {

struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names and values as received
  std::string body;
  bool has_content_length = false;

  std::vector<std::string> values(std::string_view name) const;   // case-insensitive name
  std::optional<std::string> value(std::string_view name) const;  // the first one
};

struct Reply {
  std::string bytes;                   // written as they are
  std::chrono::milliseconds delay{0};  // waited before writing
  bool close = false;                  // close the connection after writing
  bool stall = false;  // after writing, keep the connection open and silent until the server stops
  // Written after `bytes`, `repeats` times over: a large body that is never held whole.
  std::string repeated{};
  std::uint64_t repeats = 0;
  std::chrono::milliseconds pause{0};  // waited before each repetition
  std::string last{};  // written after the repetitions (the last chunk of a chunked body)
};

// A complete response; `reason` is the phrase of the status line, as the server chooses it.
Reply respond(int status, std::string_view body = "",
              std::vector<std::pair<std::string, std::string>> headers = {},
              std::string_view reason = "Whatever");

struct TlsOptions {
  std::string certificate_pem;
  std::string key_pem;
  int max_version = 0;  // e.g. TLS1_1_VERSION to offer only old protocols; 0: library default
};

class TestServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  explicit TestServer(Handler handler, std::optional<TlsOptions> tls = std::nullopt,
                      std::string host = "127.0.0.1");
  // A server that accepts connections and never reads or writes a byte.
  static std::unique_ptr<TestServer> silent();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path = "/") const;  // http(s)://<address>:<port><path>
  std::vector<RecordedRequest> requests() const;
  int connections() const { return connections_.load(); }
  std::vector<std::string> alpn_offers() const;  // protocols offered by the last TLS client
  std::string server_name() const;               // SNI of the last TLS client

 private:
  struct Tls;
  struct Connection;
  TestServer(Handler handler, std::optional<TlsOptions> tls, std::string host, bool silent);
  void accept_loop();
  void serve(int socket);

  Handler handler_;
  std::unique_ptr<Tls> tls_;
  std::string host_;  // the IPv4 address listened on
  bool silent_ = false;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::string> alpn_offers_;
  std::string server_name_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Worker> workers_;  // only the accepting thread touches it
  std::thread acceptor_;
};

}  // namespace korvane::bridge::testing
