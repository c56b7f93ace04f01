#pragma once
// The base of every fixture: each test starts with the plug-in as at load, through the reset that
// detach runs, and with a fresh simulated host. So the tests run one after another in one process
// as well as each in its own.

#include <gtest/gtest.h>

#include "app/entry.h"
#include "host/host.h"
#include "input/input.h"

namespace qor::testing {

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stopRawMouse();  // as detach does before its reset
    resetPlugin();
    sim::resetHost();
  }
  // The raw mouse thread of a test that opened the editor must not outlive that test's host.
  void TearDown() override { stopRawMouse(); }
};

}  // namespace qor::testing
