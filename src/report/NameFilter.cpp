/*
 * Folds the wanted names once, when the filter is made, and each name asked about in the same way,
 * so that plain equality decides.
 */
#include "report/NameFilter.h"

#include <algorithm>

#include "text/CaseFold.h"

namespace tarnweld::report {

NameFilter::NameFilter(const std::vector<std::string>& wanted) {
    for (const std::string& name : wanted) {
        text::FoldCase(name, keys.emplace_back());
    }
}

bool NameFilter::Passes(std::string_view name) const {
    if (keys.empty()) {
        return true;
    }
    std::string key;
    text::FoldCase(name, key);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace tarnweld::report
