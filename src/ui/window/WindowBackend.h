#pragma once

#include <memory>

#include "ui/Backend.h"

namespace tarnweld::ui {

// The Qt window front-end. The Qt application is made on first use from these arguments, which
// must outlive the backend.
std::unique_ptr<Backend> MakeWindowBackend(int& argc, char** argv);

}  // namespace tarnweld::ui
