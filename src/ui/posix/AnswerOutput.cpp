/*
 * Writes text to standard output, counting it as shown only once flushed.
 */
#include "ui/AnswerOutput.h"

#include <cstdio>

namespace tarnweld::ui {

bool ShowAnswer(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

}  // namespace tarnweld::ui
