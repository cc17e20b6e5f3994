// A real CONNECT proxy for the tests: tinyproxy on a free loopback port, with its own config.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace korvane::bridge::testing {

class Tinyproxy {
 public:
  // `credentials`: user and password the proxy demands (Basic), if any.
  explicit Tinyproxy(std::optional<std::pair<std::string, std::string>> credentials = std::nullopt);
  ~Tinyproxy();
  Tinyproxy(const Tinyproxy&) = delete;
  Tinyproxy& operator=(const Tinyproxy&) = delete;

  int port() const { return port_; }
  std::string url() const;  // http://127.0.0.1:<port>
  std::string log() const;  // what the proxy logged so far (requests it served)

 private:
  void stop();

  std::string dir_;
  int port_ = 0;
  int pid_ = -1;
};

// A loopback port on which nothing listens (it was free a moment ago).
int unused_port();

}  // namespace korvane::bridge::testing
