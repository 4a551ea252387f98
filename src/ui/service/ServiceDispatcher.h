#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/StopRequests.h"

namespace tarnweld::ui {

// The program: runs the dialog on this backend with these arguments (element 0 the program).
using ServiceProgram = std::function<void(Backend& shownBy, std::vector<std::string> arguments)>;

// Runs the program as the service that the service control manager started under the name
// "Tarnweld": its status reported as it goes, stop, shutdown and preshutdown taken as the
// close box, its starts and stops in the event log. The arguments are those of the command
// line, or those the service was started with where it was given any. Gives the exit status,
// or nothing where no service control manager started the program.
std::optional<int> RunAsService(std::vector<std::string> commandLine, ServiceProgram program);

// Takes one control of the service control manager: stop, shutdown and preshutdown are told
// as a stop under way, then requested as the close box. Gives the handler's answer (NO_ERROR,
// or ERROR_CALL_NOT_IMPLEMENTED for a control it does not take). Called directly only by the
// tests, for the controls Wine does not send.
unsigned long TakeServiceControl(unsigned long control, StopRequests& stop,
                                 const std::function<void()>& stopPending);

}  // namespace tarnweld::ui
