#pragma once

#include <string>
#include <string_view>

namespace tarnweld::ui {

// Text from outside the program made safe for a terminal: valid UTF-8 stays as it is; C0
// controls and DEL become "\x1b" and the like, C1 controls, the controls that reorder or break
// text and the characters that show nothing "\u009b" or "\U000e0041" and the like, and each
// byte that is not part of valid UTF-8 becomes U+FFFD. Tabs stay, for the caller to expand;
// line feeds stay only where the text may hold several lines.
std::string VisibleText(std::string_view text, bool keepLineFeeds);

}  // namespace tarnweld::ui
