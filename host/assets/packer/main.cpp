// korvane-asset-packer BUILD_FOLDER OUTPUT.cpp
// Packs every file of the page's build folder into a C++ source file. The output is
// rewritten only when its text changes, so an unchanged page causes no recompilation.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "pack.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: korvane-asset-packer BUILD_FOLDER OUTPUT.cpp\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path output = argv[2];
    auto files = korvane::assets::collect_files(folder);
    if (files.empty()) throw std::runtime_error("no files in " + folder.string());
    std::ostringstream text;
    korvane::assets::write_cpp(korvane::assets::pack(files), text);

    std::ifstream existing(output, std::ios::binary);
    std::string old{std::istreambuf_iterator<char>(existing), std::istreambuf_iterator<char>()};
    if (old == text.str()) return 0;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out) throw std::runtime_error("cannot write " + output.string());
  } catch (const std::exception& e) {
    std::cerr << "korvane-asset-packer: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
