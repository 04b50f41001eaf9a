/*
 * Keeps contacts in a doubly linked list in append order, each node owning a heap copy of its
 * record and an order number that only increases. Nodes come from fixed-size blocks, and freed
 * nodes are reused. byIndex_ maps a record's index, and byNumber_ maps each distinct phone number,
 * to buckets of nodes sorted by order, so front() is always the oldest. lengths_ counts stored
 * numbers per length, and filter_ is a counting hash filter; FindByNumber uses both to skip
 * substrings that cannot match. Append, Replace and Remove keep all indexes in step, and
 * First/Next walk the list with a cursor that Remove repairs.
 */
#include "phonebook/domain/pb_list.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <cstring>

#include "platform/codepage.h"

namespace {
// size is a power of two. (Not named "slots": Qt defines that word away.)
std::size_t slotOf(std::string_view number, std::size_t size) {
    // The mask equals a modulo only because size is a power of two; with 1024 slots it keeps the
    // low 10 bits of the hash.
    return std::hash<std::string_view>{}(number) & (size - 1);
}

std::string_view numberOf(const _VELK_CONTACT_RECORD& r, int slot) {
    const char* n = r.numbers[slot].number;
    // The field's size is passed so the length is taken within the field.
    return {n, codepage::FieldLength(n, sizeof r.numbers[slot].number)};
}
}  // namespace

ContactList::~ContactList() { Clear(); }

void ContactList::Clear() {
    // Dropping the blocks destroys every node and the record it owns, so the free list would
    // dangle and is cleared too.
    blocks_.clear();
    free_.clear();
    // Marks the (now absent) last block as full, so the next newNode allocates a fresh block.
    usedInLast_ = kBlock;
    head_ = tail_ = cursor_ = nullptr;
    beforeHead_ = false;
    size_ = 0;
    byIndex_.clear();
    byNumber_.clear();
    lengths_.clear();
    filter_.clear();
    filtered_ = 0;
}

void ContactList::insertOrdered(Bucket& b, Node* n) {
    // upper_bound keeps the bucket ascending by order; orders are never repeated, so the placement
    // is unambiguous.
    auto at = std::upper_bound(b.begin(), b.end(), n, [](const Node* a, const Node* x) { return a->order < x->order; });
    b.insert(at, n);
}

void ContactList::erase(Bucket& b, Node* n) {
    auto at = std::find(b.begin(), b.end(), n);
    if (at != b.end()) b.erase(at);
}

void ContactList::indexNumbers(Node* n) {
    std::string_view seen[VELK_NUMBER_SLOTS];
    int count = 0;
    for (int i = 0; i < VELK_NUMBER_SLOTS; ++i) {
        const std::string_view num = numberOf(*n->record, i);
        // Empty slots and a number repeated in another slot of the same contact are skipped, so
        // each contact is bucketed and counted once per distinct number.
        if (num.empty() || std::find(seen, seen + count, num) != seen + count) continue;
        seen[count++] = num;
        insertOrdered(byNumber_[std::string(num)], n);
        ++lengths_[num.size()];
        filterAdd(num);
    }
}

void ContactList::unindexNumbers(Node* n) {
    std::string_view seen[VELK_NUMBER_SLOTS];
    int count = 0;
    for (int i = 0; i < VELK_NUMBER_SLOTS; ++i) {
        const std::string_view num = numberOf(*n->record, i);
        // This must skip exactly what indexNumbers skipped, or the counts and buckets drift apart.
        if (num.empty() || std::find(seen, seen + count, num) != seen + count) continue;
        seen[count++] = num;
        auto b = byNumber_.find(std::string(num));
        if (b != byNumber_.end()) {
            erase(b->second, n);
            if (b->second.empty()) byNumber_.erase(b);
        }
        auto l = lengths_.find(num.size());
        // A length whose count reaches zero is dropped so FindByNumber no longer scans for it.
        if (l != lengths_.end() && --l->second == 0) lengths_.erase(l);
        filterRemove(num);
    }
}

Node* ContactList::newNode() {
    if (!free_.empty()) {
        Node* n = free_.back();
        free_.pop_back();
        return n;
    }
    if (usedInLast_ == kBlock) {
        blocks_.push_back(std::make_unique<Node[]>(kBlock));
        usedInLast_ = 0;
    }
    // Nodes never move once allocated, since each block is a separate array, so the pointers held
    // in the indexes and the list stay valid.
    return &blocks_.back()[usedInLast_++];
}

void ContactList::freeNode(Node* n) {
    *n = Node{};
    free_.push_back(n);
}

void ContactList::filterAdd(std::string_view number) {
    ++filtered_;
    // Each entry is allowed eight slots: 1024 slots hold up to 128 entries, and the 129th rebuilds
    // to max(1024, bit_ceil(2064)) = 4096. The first add also lands here, because the filter
    // starts empty.
    if (filtered_ * 8 <= filter_.size()) {
        std::uint8_t& c = filter_[slotOf(number, filter_.size())];
        if (c < 255) ++c;
        return;
    }
    // Grown to sixteen slots an entry and filled again from the index, which
    // already holds this number.
    filter_.assign(std::max<std::size_t>(1024, std::bit_ceil(filtered_ * 16)), 0);
    for (const auto& [key, bucket] : byNumber_) {
        std::uint8_t& c = filter_[slotOf(key, filter_.size())];
        // A bucket's size counts one entry per contact holding that number, matching the one
        // filterAdd each contact made; counts saturate at 255.
        c = static_cast<std::uint8_t>(std::min<std::size_t>(255, c + bucket.size()));
    }
}

void ContactList::filterRemove(std::string_view number) {
    if (filtered_ == 0 || filter_.empty()) return;
    --filtered_;
    std::uint8_t& c = filter_[slotOf(number, filter_.size())];
    // A saturated count no longer knows its true size: it stays set.
    if (c > 0 && c < 255) --c;
}

bool ContactList::filterMayHold(std::string_view number) const {
    // A zero slot proves the number is absent. A nonzero slot may be a hash collision, so the
    // caller still checks byNumber_.
    return !filter_.empty() && filter_[slotOf(number, filter_.size())] != 0;
}

Node* ContactList::Append(const _VELK_CONTACT_RECORD& r) {
    Node* n = newNode();
    n->record = std::make_unique<_VELK_CONTACT_RECORD>(r);
    n->order = nextOrder_++;
    if (!head_) {
        head_ = tail_ = n;
    } else {
        n->prev = tail_;
        tail_->next = n;
        tail_ = n;
    }
    ++size_;
    const std::uint32_t index = r.index;  // packed fields are read by value
    // The new node has the highest order, so appending keeps the bucket sorted.
    byIndex_[index].push_back(n);  // the newest node is last in list order
    indexNumbers(n);
    return n;
}

void ContactList::Replace(Node* node, const _VELK_CONTACT_RECORD& r) {
    if (!node) return;
    // The old numbers must be unindexed before the copy overwrites them, since unindexNumbers
    // reads them from the node's record.
    unindexNumbers(node);
    const std::uint32_t oldIndex = node->record->index, newIndex = r.index;
    if (oldIndex != newIndex) {
        erase(byIndex_[oldIndex], node);
        insertOrdered(byIndex_[newIndex], node);
    }
    // The copy is skipped when r is the node's own record, to avoid copying a buffer onto itself.
    if (node->record.get() != &r) std::memcpy(node->record.get(), &r, sizeof r);
    indexNumbers(node);
}

void ContactList::Remove(Node* node) {
    if (!node) return;
    unindexNumbers(node);
    const std::uint32_t index = node->record->index;
    auto b = byIndex_.find(index);
    if (b != byIndex_.end()) {
        erase(b->second, node);
        if (b->second.empty()) byIndex_.erase(b);
    }
    if (cursor_ == node) {
        // Stepping back to the predecessor lets the next call to Next return the node that
        // followed the removed one.
        cursor_ = node->prev;
        // The head had no predecessor to step back to: the walk goes on with
        // whatever becomes the head.
        beforeHead_ = cursor_ == nullptr;
    }
    if (node->prev) node->prev->next = node->next;
    else head_ = node->next;
    if (node->next) node->next->prev = node->prev;
    else tail_ = node->prev;
    --size_;
    freeNode(node);
}

Node* ContactList::FindByIndex(std::uint32_t index) const {
    auto b = byIndex_.find(index);
    return b == byIndex_.end() || b->second.empty() ? nullptr : b->second.front();
}

Node* ContactList::FindByNumber(const char* text, std::size_t len) const {
    if (!text || len == 0) return nullptr;
    Node* best = nullptr;
    std::string key;
    // Every substring of text with a stored length is tried. With text "0049301234" (length 10)
    // and stored lengths 4 and 10, that is 7 substrings of length 4 and 1 of length 10.
    for (const auto& [numberLen, count] : lengths_) {
        if (numberLen > len) continue;
        for (std::size_t at = 0; at + numberLen <= len; ++at) {
            if (!filterMayHold(std::string_view(text + at, numberLen))) continue;
            key.assign(text + at, numberLen);
            auto b = byNumber_.find(key);
            if (b == byNumber_.end() || b->second.empty()) continue;
            Node* n = b->second.front();
            // Among all matches, the contact appended earliest wins.
            if (!best || n->order < best->order) best = n;
        }
    }
    return best;
}

Node* ContactList::First() {
    cursor_ = head_;
    beforeHead_ = false;
    return cursor_;
}

Node* ContactList::Next() {
    // Set only when the head was removed mid-walk; the walk resumes at the current head.
    if (beforeHead_) {
        beforeHead_ = false;
        cursor_ = head_;
        return cursor_;
    }
    if (!cursor_ || !cursor_->next) return nullptr;
    cursor_ = cursor_->next;
    return cursor_;
}
