// Test entry point: the bridge reads proxy settings from the environment, so every test
// starts from an environment without them, whatever the machine sets.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "fetch.h"

int main(int argc, char** argv) {
  // The TLS test servers write to clients that may have hung up (a rejected certificate).
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto& name : korvane::bridge::testing::proxy_variables()) ::unsetenv(name.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
