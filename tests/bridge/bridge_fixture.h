#pragma once
// A fresh simulated game with the job script running, as the plug-in registers it, for the tests
// of creation and of what runs on the job script.

#include <gtest/gtest.h>

#include <string>

#include "../app/plugin_fixture.h"
#include "base/job_queue.h"
#include "host/host.h"
#include "platform/host.h"
#include "platform/native_hashes.h"
#include "world/models.h"
#include "world/world.h"

namespace qor::testing {

inline int jobModule;

class GameTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    scriptRegister(&jobModule, jobScript);
  }
  void TearDown() override {
    scriptUnregister(&jobModule);
    PluginTest::TearDown();
  }

  sim::World& world() { return sim::host().world(); }
  static ModelKey key(std::string_view name) { return sim::gameModelKey(name); }
  static std::uint64_t calls(NativeHash hash) {
    return sim::host().nativeCalls(static_cast<std::uint64_t>(hash));
  }
  static bool logged(const std::string& text) {
    for (const std::string& line : sim::host().logLines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Runs frames until the job queue is idle (nothing waiting, nothing running), at most `limit`.
  static void runJobs(int limit = 2000) {
    for (int i = 0; i < limit && (jobsWaiting() > 0 || !runningJobName().empty()); ++i) {
      sim::host().runFrame();
    }
    sim::host().runFrame();
  }
};

}  // namespace qor::testing
