// The widgets' unit tests' fake driver and host: what the widgets asked of them, recorded, and a fixture that puts
// the fakes in the driver table and the widgets' state back to a fresh query window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

// What the fake driver and host were asked.
struct Record {
  std::vector<WindowId> redraws;
  int syncs = 0;
  int resets = 0;
  std::vector<bool> decided;
  int okClicks = 0;
  int offered = 0;
  bool holdOffered = false;
  Text clipboard;
  Text primary;
  std::vector<std::string> copied;    // what setClipboard was given, in UTF-8
  std::vector<std::string> selected;  // what setPrimary was given
  std::vector<PointerShape> shapes;
  const TamA11yHost* a11y = nullptr;
};

// The one record of the process, cleared by each test's SetUp.
Record& Rec();

// Puts the fake driver and host in place and a fresh, unmasked, empty answer box in the focused query window.
class WidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace tamblo::widgets
