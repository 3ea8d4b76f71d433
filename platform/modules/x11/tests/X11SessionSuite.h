#pragma once
// One libobs session with only our X11 module for a whole test suite: libobs
// is process-global and starting it costs time.
#include <gtest/gtest.h>

#include "platform/modules/testkit/ObsTestKit.h"

namespace ombrilo::capture_x11::test {

class X11SessionSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testkit::ObsTestConfig cfg;
        cfg.modules = {"capture-x11"};
        cfg.registerTestSources = false;
        m_session = new testkit::ObsTestSession(cfg);
    }
    static void TearDownTestSuite() {
        delete m_session;
        m_session = nullptr;
    }
    static inline testkit::ObsTestSession* m_session = nullptr;
};

}  // namespace ombrilo::capture_x11::test
