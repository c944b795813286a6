// SPDX-License-Identifier: MIT
// Closing the main window hands the instrument back: the stop command, then the handle closed;
// without an instrument nothing reaches the library.
#include "front_panel_fixture.h"

#include "core/scope/register_command.h"

namespace {

using orv::test::Command;
using orv::test::MainWindowFixture;

class ClosingWithInstrument : public MainWindowFixture {};

class ClosingWithoutInstrument : public MainWindowFixture {
protected:
    ClosingWithoutInstrument() : MainWindowFixture(false) {}
};

TEST_F(ClosingWithInstrument, StopsTheInstrumentThenClosesItsHandle) {
    const orv::DeviceHandle handle = form().scope().link().connected_handle();
    ASSERT_NE(handle, nullptr);
    form().close();
    ASSERT_EQ(lib_.closes.size(), 1u);
    EXPECT_EQ(lib_.closes[0].handle, handle);
    // The stop command is the last thing written, and it went out before the handle closed.
    ASSERT_FALSE(lib_.writes.empty());
    EXPECT_EQ(lib_.writes.back(), (Command{orv::reg::kRun, orv::kRunStop}));
    EXPECT_EQ(lib_.closes[0].writes_before, lib_.writes.size());
    EXPECT_FALSE(form().scope().link().connected());
}

TEST_F(ClosingWithoutInstrument, SendsNothingAndClosesNothing) {
    ASSERT_FALSE(form().scope().link().connected());
    form().close();
    EXPECT_TRUE(form().closed());
    EXPECT_TRUE(lib_.writes.empty());
    EXPECT_TRUE(lib_.closes.empty());
}

} // namespace
