#pragma once
// A test run inside a scratch folder of its own. With no plug-in module loaded the data folder is
// "QORMapEditor\" under the current folder, so each test gets a fresh data folder that no other
// test touches, and the host's log and notifications start empty.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../app/plugin_fixture.h"
#include "host/host.h"
#include "host/platform.h"
#include "storage/files.h"

namespace qor::testing {

class DataFolderTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    namespace fs = std::filesystem;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id too: ctest runs each case alone and all of them in one process, side by side.
    std::string name = std::string("qor-data-") + test->test_suite_name() + "-" + test->name();
    root = fs::temp_directory_path() / (name + "-" + std::to_string(sim::currentProcessId()));
    fs::remove_all(root);
    fs::create_directories(root / "QORMapEditor" / "Maps" / "Autoload");
    previous = fs::current_path();
    fs::current_path(root);
    ASSERT_EQ(toUtf8(dataFolder()), "QORMapEditor\\") << "the tests need the data folder relative";
  }
  void TearDown() override {
    PluginTest::TearDown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(root);
  }

  // `name` inside the data folder, such as "settings.ini" or "Maps/untitled.txt".
  std::filesystem::path inData(const std::string& name) const { return root / "QORMapEditor" / name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(inData(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(inData(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static const std::vector<std::string>& logLines() { return sim::host().logLines(); }
  static const std::vector<std::string>& notifications() { return sim::host().notifications(); }

  std::filesystem::path root;
  std::filesystem::path previous;
};

}  // namespace qor::testing
