#pragma once

#include <string>
#include <string_view>

namespace tarnweld::text {

// Replaces key with text in which every letter is in Unicode's simple case folding, so that
// texts equal without regard to letter case give the same key. Text is read as UTF-8; a byte
// that is not part of valid UTF-8 stays as it is.
void FoldCase(std::string_view text, std::string& key);

}  // namespace tarnweld::text
