#pragma once
#include <gtest/gtest.h>

#include "store/store.hpp"
#include "support/service_process.hpp"

namespace vessra::test {

// Skips every test when the PostgreSQL run cannot find PostgreSQL (the message is what
// CTest's skip pattern looks for).
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = postgresUnavailable(); !why.empty()) GTEST_SKIP() << why;
  }
};

}  // namespace vessra::test
