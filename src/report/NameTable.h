#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnweld::report {

using NameId = std::uint32_t;

// Every distinct computer or program name read, kept once: entries refer to names by number,
// so that reading an entry whose names are known allocates nothing.
class NameTable {
public:
    NameId Intern(std::string_view name);
    const std::string& Name(NameId id) const { return names[id]; }
    std::size_t Size() const { return names.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, NameId, Hash, std::equal_to<>> ids;
    std::vector<std::string> names;
};

}  // namespace tarnweld::report
