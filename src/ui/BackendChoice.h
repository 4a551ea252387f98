#pragma once

#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "ui/Backend.h"
#include "ui/FrontEnd.h"

namespace tarnweld::ui {

// The front-end that was asked for (TARNWELD_UI) where it suits and starts; otherwise the first
// of the others, in their order, that does. Every request that cannot be met and every
// front-end passed over although its surroundings pointed at it is told on complaints, in one
// line each.
std::unique_ptr<Backend> ChooseBackend(const std::vector<FrontEnd>& frontEnds,
                                       std::string_view requested, std::ostream& complaints);

}  // namespace tarnweld::ui
