#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnweld::report {

// The names asked for with --computer or --program, compared as the monitor compares watched
// names: without regard to letter case. No name asked for lets every name through.
class NameFilter {
public:
    explicit NameFilter(const std::vector<std::string>& wanted);
    bool Passes(std::string_view name) const;

private:
    std::vector<std::string> keys;
};

}  // namespace tarnweld::report
