#include "shell/EventFields.h"

#include <string>

namespace tarnweld {

namespace {

using namespace events;

ui::TextFields EventFields(std::string_view event, std::string_view computerName,
                           std::string_view processName, std::uint32_t pid) {
    return {{std::string(kEventField), std::string(event)},
            {std::string(kProgramField), std::string(processName)},
            {std::string(kPidField), std::to_string(pid)},
            {std::string(kComputerField), std::string(computerName)}};
}

}  // namespace

ui::TextFields StartFields(std::string_view computerName, std::string_view processName,
                           std::uint32_t pid, std::uint32_t idleSeconds) {
    ui::TextFields fields = EventFields(kStartEvent, computerName, processName, pid);
    fields.push_back({std::string(kIdleSecondsField), std::to_string(idleSeconds)});
    return fields;
}

ui::TextFields StopFields(std::string_view computerName, std::string_view processName,
                          std::uint32_t pid, std::uint32_t runSeconds) {
    ui::TextFields fields = EventFields(kStopEvent, computerName, processName, pid);
    fields.push_back({std::string(kRunSecondsField), std::to_string(runSeconds)});
    return fields;
}

}  // namespace tarnweld
