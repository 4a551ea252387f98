#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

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
        explicit Iterator(const Node* node) : node_(node) {}

        reference operator*() const { return *node_->record; }
        pointer operator->() const { return node_->record.get(); }
        Iterator& operator++() {
            node_ = node_->next.get();
            return *this;
        }
        Iterator operator++(int) {
            Iterator previous = *this;
            ++*this;
            return previous;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const Node* node_ = nullptr;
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
        if (tail_) {
            tail_->next = std::move(node);
        } else {
            head_ = std::move(node);
        }
        tail_ = added;
        lastAppended_ = added;
        cursor_ = added;
        ++count_;
        return added->record.get();
    }

    Record* First() {
        cursor_ = head_.get();
        return RecordAt(cursor_);
    }

    // The record after the given one, or null at the end or for a record not in the list.
    // Null behaves as First().
    Record* NextAfter(const Record* record) {
        if (!record) {
            return First();
        }
        const Node* node = cursor_ && cursor_->record.get() == record ? cursor_ : Locate(record);
        cursor_ = node ? node->next.get() : nullptr;
        return RecordAt(cursor_);
    }

    const Node* FindNode(const Record* record) const { return Locate(record); }

    // Destroys the record and its node; a record not in the list is left alone.
    void Remove(const Record* record) {
        if (!head_ || count_ == 0) {
            return;
        }
        Node* previous = nullptr;
        Node* node = head_.get();
        while (node && node->record.get() != record) {
            previous = node;
            node = node->next.get();
        }
        if (!node) {
            return;
        }
        if (cursor_ == node) {
            cursor_ = nullptr;
        }
        if (lastAppended_ == node) {
            lastAppended_ = nullptr;
        }
        if (tail_ == node) {
            tail_ = previous;
        }
        std::unique_ptr<Node>& link = previous ? previous->next : head_;
        const std::unique_ptr<Node> removed = std::move(link);
        link = std::move(removed->next);
        --count_;
    }

    void Clear() {
        // One node at a time: letting the chain of owners unwind would recurse once per node.
        std::unique_ptr<Node> node = std::move(head_);
        while (node) {
            node = std::move(node->next);
        }
        tail_ = nullptr;
        lastAppended_ = nullptr;
        cursor_ = nullptr;
        count_ = 0;
    }

    int Count() const { return count_; }
    // The record at the walk cursor, null when the cursor is clear.
    Record* Current() const { return RecordAt(cursor_); }
    // The most recently appended record, null once it has been removed.
    Record* LastAppended() const { return RecordAt(lastAppended_); }

    iterator begin() { return iterator(head_.get()); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(head_.get()); }
    const_iterator end() const { return const_iterator(); }

private:
    static Record* RecordAt(const Node* node) { return node ? node->record.get() : nullptr; }

    Node* Locate(const Record* record) const {
        if (!record) {
            return nullptr;
        }
        Node* node = head_.get();
        while (node && node->record.get() != record) {
            node = node->next.get();
        }
        return node;
    }

    Node* tail_ = nullptr;
    std::unique_ptr<Node> head_;
    Node* lastAppended_ = nullptr;
    Node* cursor_ = nullptr;
    int count_ = 0;
};

}  // namespace tarnweld
