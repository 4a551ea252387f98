#pragma once

#include <cstddef>
#include <new>

namespace tarnweld {

// Blocks of one size that a thread gave back, kept for its next request of that size. A
// snapshot makes an entry and a node for every process at every refresh and frees them all at
// its end; the general heap, which sorts thousands of small blocks back into its bins, does
// that slowly. What is kept is at most what one refresh needed; a thread's blocks go back to
// the heap when the thread ends.
template <std::size_t Size>
class RecycledBlocks {
public:
    static void* Take() {
        if (!kRecycled || ThreadEnded()) {
            return ::operator new(Size);
        }
        FreeList& blocks = Blocks();
        FreeBlock* const block = blocks.first;
        if (block == nullptr) {
            return ::operator new(Size);
        }
        blocks.first = block->next;
        return block;
    }

    static void Give(void* memory) noexcept {
        if (!kRecycled || ThreadEnded()) {
            ::operator delete(memory);
            return;
        }
        FreeList& blocks = Blocks();
        blocks.first = ::new (memory) FreeBlock{blocks.first};
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    // Every block goes back to the heap, where AddressSanitizer sees a use after its free.
    static constexpr bool kRecycled = false;
#else
    static constexpr bool kRecycled = true;
#endif

    struct FreeBlock {
        FreeBlock* next;
    };
    static_assert(Size >= sizeof(FreeBlock));

    struct FreeList {
        FreeList() = default;
        FreeList(const FreeList&) = delete;
        FreeList& operator=(const FreeList&) = delete;
        ~FreeList() {
            while (first != nullptr) {
                FreeBlock* const next = first->next;
                ::operator delete(first);
                first = next;
            }
            // Blocks freed later on this thread, by objects destroyed after this list, go
            // straight back to the heap.
            ThreadEnded() = true;
        }

        FreeBlock* first = nullptr;
    };

    static FreeList& Blocks() {
        thread_local FreeList blocks;
        return blocks;
    }
    static bool& ThreadEnded() {
        thread_local bool ended = false;
        return ended;
    }
};

// The class-specific allocation functions of a record type of which a refresh makes and frees
// many: operator new and delete of Type call these with their size.
template <typename Type>
void* TakeRecycled(std::size_t size) {
    return size == sizeof(Type) ? RecycledBlocks<sizeof(Type)>::Take() : ::operator new(size);
}

template <typename Type>
void GiveRecycled(void* memory, std::size_t size) noexcept {
    if (size == sizeof(Type)) {
        RecycledBlocks<sizeof(Type)>::Give(memory);
    } else {
        ::operator delete(memory);
    }
}

}  // namespace tarnweld
