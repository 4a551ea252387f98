#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "process/RecycledBlocks.h"

namespace tarnweld {

// An ordered, singly linked list that owns its records, which it identifies by address.
// First and NextAfter share one cursor, but NextAfter works from the record it is given, so a
// walk of the list nested inside another walk of the same list leaves the outer walk correct.
// The range form walks every record without touching the cursor; removing a record during a
// range walk is not allowed, removing during a First/NextAfter walk is.
template <typename Record>
class CProcessList {
public:
    struct Node {
        std::unique_ptr<Record> record;
        std::unique_ptr<Node> next;

        // A snapshot's list makes one for every process at every refresh.
        static void* operator new(std::size_t size) { return TakeRecycled<Node>(size); }
        static void operator delete(void* memory, std::size_t size) noexcept {
            GiveRecycled<Node>(memory, size);
        }
    };

    template <typename Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(const Node* at) : node(at) {}

        reference operator*() const { return *node->record; }
        pointer operator->() const { return node->record.get(); }
        Iterator& operator++() {
            node = node->next.get();
            return *this;
        }
        Iterator operator++(int) {
            Iterator previous = *this;
            ++*this;
            return previous;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const Node* node = nullptr;
    };

    using iterator = Iterator<Record>;
    using const_iterator = Iterator<const Record>;

    CProcessList() = default;
    CProcessList(const CProcessList&) = delete;
    CProcessList& operator=(const CProcessList&) = delete;
    ~CProcessList() { Clear(); }

    // Adds the record at the tail; the new node becomes the cursor. Returns the record, which
    // stays owned by the list, or null (nothing added) for a null record.
    Record* Append(std::unique_ptr<Record> record) {
        if (!record) {
            return nullptr;
        }
        auto node = std::make_unique<Node>(Node{std::move(record), nullptr});
        Node* const added = node.get();
        if (tail) {
            tail->next = std::move(node);
        } else {
            head = std::move(node);
        }
        tail = added;
        lastAppended = added;
        cursor = added;
        ++count;
        return added->record.get();
    }

    Record* First() {
        cursor = head.get();
        return RecordAt(cursor);
    }

    // The record after the given one, or null at the end or for a record not in the list.
    // Null behaves as First().
    Record* NextAfter(const Record* record) {
        if (!record) {
            return First();
        }
        const Node* node = cursor && cursor->record.get() == record ? cursor : Locate(record);
        cursor = node ? node->next.get() : nullptr;
        return RecordAt(cursor);
    }

    // Part of the list's interface; the program's own walks have no use for nodes.
    const Node* FindNode(const Record* record) const { return Locate(record); }

    // Destroys the record and its node; a record not in the list is left alone.
    void Remove(const Record* record) {
        if (!head || count == 0) {
            return;
        }
        Node* previous = nullptr;
        Node* node = head.get();
        while (node && node->record.get() != record) {
            previous = node;
            node = node->next.get();
        }
        if (!node) {
            return;
        }
        if (cursor == node) {
            cursor = nullptr;
        }
        if (lastAppended == node) {
            lastAppended = nullptr;
        }
        if (tail == node) {
            tail = previous;
        }
        std::unique_ptr<Node>& link = previous ? previous->next : head;
        const std::unique_ptr<Node> removed = std::move(link);
        link = std::move(removed->next);
        --count;
    }

    void Clear() {
        // One node at a time: letting the chain of owners unwind would recurse once per node.
        std::unique_ptr<Node> node = std::move(head);
        while (node) {
            node = std::move(node->next);
        }
        tail = nullptr;
        lastAppended = nullptr;
        cursor = nullptr;
        count = 0;
    }

    int Count() const { return count; }
    // The list's two references, read out for the tests of their rules; the program reads neither.
    // The record at the walk cursor, null when the cursor is clear.
    Record* Current() const { return RecordAt(cursor); }
    // The most recently appended record, null once it has been removed.
    Record* LastAppended() const { return RecordAt(lastAppended); }

    iterator begin() { return iterator(head.get()); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(head.get()); }
    const_iterator end() const { return const_iterator(); }

private:
    static Record* RecordAt(const Node* node) { return node ? node->record.get() : nullptr; }

    Node* Locate(const Record* record) const {
        if (!record) {
            return nullptr;
        }
        Node* node = head.get();
        while (node && node->record.get() != record) {
            node = node->next.get();
        }
        return node;
    }

    Node* tail = nullptr;
    std::unique_ptr<Node> head;
    Node* lastAppended = nullptr;
    Node* cursor = nullptr;
    int count = 0;
};

}  // namespace tarnweld
