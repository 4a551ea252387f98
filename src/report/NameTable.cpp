/*
 * Numbers names in order of first sight, from 0, so a name's number is its index in names.
 */
#include "report/NameTable.h"

namespace tarnweld::report {

NameId NameTable::Intern(std::string_view name) {
    if (const auto found = ids.find(name); found != ids.end()) {
        return found->second;
    }
    const auto id = static_cast<NameId>(names.size());
    names.emplace_back(name);
    ids.emplace(names.back(), id);
    return id;
}

}  // namespace tarnweld::report
