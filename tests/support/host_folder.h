// A fixture for tests on real host files: a temporary folder, removed
// afterwards, with its names in host and DOS form.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

class HostFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wexa-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

  void make(const std::string& name, const std::string& bytes = "") {
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
  }
  void folder(const std::string& name) { mkdir((root + "/" + name).c_str(), 0755); }
  std::string read(const std::string& name) {
    std::ifstream in(root + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The DOS full path of a name in the folder.
  std::string dos(const std::string& name) {
    std::string path = "C:" + root + "/" + name;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }
  std::string host(const std::string& name) { return root + "/" + name; }

  std::string root;
};
