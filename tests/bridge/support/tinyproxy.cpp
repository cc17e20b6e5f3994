#include "tinyproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace korvane::bridge::testing {
namespace {

bool accepts_connections(int port) {
  int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

}  // namespace

int unused_port() {
  int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

Tinyproxy::Tinyproxy(std::optional<std::pair<std::string, std::string>> credentials) {
  char pattern[] = "/tmp/korvane-tinyproxy-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a folder for tinyproxy");
  dir_ = pattern;
  port_ = unused_port();
  {
    std::ofstream config(dir_ + "/tinyproxy.conf");
    config << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 64\n"
           << "Allow 127.0.0.1\nDisableViaHeader Yes\nLogLevel Connect\n"
           << "LogFile \"" << dir_ << "/tinyproxy.log\"\n";
    if (credentials)
      config << "BasicAuth " << credentials->first << " " << credentials->second << "\n";
  }
  std::string config_path = dir_ + "/tinyproxy.conf";
  const char* argv[] = {"tinyproxy", "-d", "-c", config_path.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string output = dir_ + "/output.txt";
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int spawned =
      posix_spawnp(&pid, "tinyproxy", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start tinyproxy (Debian package tinyproxy)");
  pid_ = pid;
  for (int attempt = 0; attempt < 200 && !accepts_connections(port_); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!accepts_connections(port_)) {
    stop();
    throw std::runtime_error("tinyproxy did not start listening on port " + std::to_string(port_));
  }
}

Tinyproxy::~Tinyproxy() { stop(); }

void Tinyproxy::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string Tinyproxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string Tinyproxy::log() const {
  std::ifstream in(dir_ + "/tinyproxy.log");
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace korvane::bridge::testing
