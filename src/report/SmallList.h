#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace tarnweld::report {

// A list of a few small values, kept in place up to N and in the heap beyond: most instances
// are watched by one monitor, and a report makes hundreds of thousands of them.
template <typename T, std::size_t N>
class SmallList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    const T* begin() const { return Spilled() ? spilled->data() : held.data(); }
    const T* end() const { return begin() + count; }
    T* begin() { return Spilled() ? spilled->data() : held.data(); }
    T* end() { return begin() + count; }
    bool Empty() const { return count == 0; }
    bool Has(const T& value) const { return std::find(begin(), end(), value) != end(); }

    void Add(const T& value) {
        if (count < N) {
            held[count++] = value;
            return;
        }
        if (count == N) {
            spilled = std::make_unique<std::vector<T>>(held.begin(), held.end());
        }
        spilled->push_back(value);
        ++count;
    }

    template <typename Drop>
    void EraseIf(const Drop& drop) {
        count = static_cast<std::uint32_t>(std::remove_if(begin(), end(), drop) - begin());
        if (Spilled() && count <= N) {
            std::copy_n(spilled->begin(), count, held.begin());
            spilled.reset();
        }
        if (Spilled()) {
            spilled->resize(count);
        }
    }

    void Clear() {
        count = 0;
        spilled.reset();
    }

private:
    bool Spilled() const { return spilled != nullptr; }

    std::array<T, N> held{};
    std::uint32_t count = 0;
    std::unique_ptr<std::vector<T>> spilled;  // all of them, once there are more than N
};

}  // namespace tarnweld::report
