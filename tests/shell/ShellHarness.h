#pragma once

#include "fakes/FakePlatform.h"
#include "support/MainWindowHarness.h"

namespace tarnweld::testing {

// The main window on a fake of every platform interface.
class ShellHarness : public fakes::FakePlatform, public MainWindowHarness {
public:
    ShellHarness() : MainWindowHarness(platform, workstation) {}
};

}  // namespace tarnweld::testing
