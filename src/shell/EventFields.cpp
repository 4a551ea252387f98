#include "shell/EventFields.h"

#include <string>

namespace tarnweld {

namespace {

ui::TextFields EventFields(std::string_view event, std::string_view computerName,
                           std::string_view processName, std::uint32_t pid) {
    return {{"TARNWELD_EVENT", std::string(event)},
            {"TARNWELD_PROGRAM", std::string(processName)},
            {"TARNWELD_PID", std::to_string(pid)},
            {"TARNWELD_COMPUTER", std::string(computerName)}};
}

}  // namespace

ui::TextFields StartFields(std::string_view computerName, std::string_view processName,
                           std::uint32_t pid, std::uint32_t idleSeconds) {
    ui::TextFields fields = EventFields("start", computerName, processName, pid);
    fields.push_back({"TARNWELD_IDLE_SECONDS", std::to_string(idleSeconds)});
    return fields;
}

ui::TextFields StopFields(std::string_view computerName, std::string_view processName,
                          std::uint32_t pid, std::uint32_t runSeconds) {
    ui::TextFields fields = EventFields("stop", computerName, processName, pid);
    fields.push_back({"TARNWELD_RUN_SECONDS", std::to_string(runSeconds)});
    return fields;
}

}  // namespace tarnweld
