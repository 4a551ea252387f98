/*
 * Folds names to keys and compares a watched key with a program's, both already folded by the
 * caller.
 */
#include "report/WatchedName.h"

#include "text/CaseFold.h"

namespace tarnweld::report {
namespace {

constexpr std::size_t kCutNameBytes = 15;

}  // namespace

std::string NameKey(std::string_view name) {
    std::string key;
    text::FoldCase(name, key);
    return key;
}

bool WatchedNameMatches(std::string_view watchedKey, std::string_view programKey) {
    // A watched key of 14 or 16 bytes matches only when equal.
    return watchedKey == programKey ||
           (watchedKey.size() == kCutNameBytes && programKey.size() > kCutNameBytes &&
            programKey.starts_with(watchedKey));
}

}  // namespace tarnweld::report
