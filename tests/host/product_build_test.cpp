// The product holds none of the test build's seams: only the test build can have its save dialog
// answered through the environment, so the product cannot even name the variable.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace korvane::host {
namespace {

std::string bytes_of(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ProductBuild, OnlyTheTestBuildReadsTheSaveDialogAnswer) {
  constexpr const char* VARIABLE = "KORVANE_TEST_SAVE_DIALOG";
  const std::string test_build = bytes_of(KORVANE_UI_AUTOMATION_BIN);
  const std::string product = bytes_of(KORVANE_UI_BIN);
  ASSERT_FALSE(product.empty());
  EXPECT_NE(test_build.find(VARIABLE), std::string::npos);
  EXPECT_EQ(product.find(VARIABLE), std::string::npos);
}

}  // namespace
}  // namespace korvane::host
