// Test entry point: the bridge reads proxy settings from the environment, so every test
// starts from an environment without them, whatever the machine sets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fetch.h"

int main(int argc, char** argv) {
  for (const auto& name : korvane::bridge::testing::proxy_variables()) ::unsetenv(name.c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
