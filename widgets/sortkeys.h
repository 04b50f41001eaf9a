// Folded sort keys of a list's columns, made once per filling and kept side
// by side in one buffer per column, so sorting compares short runs of memory
// instead of asking every row for its text at every comparison.
#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class TSortKeys {
public:
    explicit TSortKeys(int columns) : columns_(static_cast<std::size_t>(columns)) {}

    // Forgets every column's keys: the rows changed.
    void Reset() {
        for (Column& c : columns_) c.built = false;
    }

    // Forgets one column's keys: its texts changed.
    void Reset(int column) { columns_.at(static_cast<std::size_t>(column)).built = false; }

    bool Has(int column) const { return columns_.at(static_cast<std::size_t>(column)).built; }

    // Keys of `column` for rows 0..rows-1, text(row) giving each row's text.
    template <class Text>
    void Ensure(int column, std::size_t rows, Text text) {
        Column& c = columns_.at(static_cast<std::size_t>(column));
        if (c.built) return;
        c.chars.clear();
        c.starts.clear();
        c.starts.reserve(rows + 1);
        for (std::size_t r = 0; r < rows; ++r) {
            c.starts.push_back(static_cast<std::uint32_t>(c.chars.size()));
            const QString folded = text(r).toCaseFolded();
            const auto* units = reinterpret_cast<const char16_t*>(folded.utf16());
            c.chars.insert(c.chars.end(), units, units + folded.size());
        }
        c.starts.push_back(static_cast<std::uint32_t>(c.chars.size()));
        c.built = true;
    }

    // Keys row by row, each row's cells at once while its data is at hand:
    // Clear, then Add every column's text for each row in turn.
    void Clear(std::size_t expectedRows = 0) {
        for (Column& c : columns_) {
            c.chars.clear();
            c.starts.clear();
            c.starts.reserve(expectedRows + 1);
            c.starts.push_back(0);
            c.built = true;
        }
    }
    void Add(int column, const QString& text) {
        Column& c = columns_[static_cast<std::size_t>(column)];
        const QString folded = text.toCaseFolded();
        const auto* units = reinterpret_cast<const char16_t*>(folded.utf16());
        c.chars.insert(c.chars.end(), units, units + folded.size());
        c.starts.push_back(static_cast<std::uint32_t>(c.chars.size()));
    }

    std::u16string_view Key(int column, std::size_t row) const {
        const Column& c = columns_[static_cast<std::size_t>(column)];
        return {c.chars.data() + c.starts[row], c.starts[row + 1] - c.starts[row]};
    }

    // Orders items (tree items, or a model's row numbers) by the column's
    // keys; rowOf(item) names an item's row. Equal keys keep the order the
    // items had.
    template <class Items, class RowOf>
    void Sort(Items& items, int column, bool descending, RowOf rowOf) const {
        using Item = typename Items::value_type;
        std::vector<std::pair<std::u16string_view, Item>> keyed;
        keyed.reserve(static_cast<std::size_t>(items.size()));
        for (const Item& item : items) keyed.emplace_back(Key(column, rowOf(item)), item);
        auto before = [descending](const auto& a, const auto& b) {
            return descending ? b.first < a.first : a.first < b.first;
        };
        // A column already in order (all alike, or sorted just before) is
        // left as it is after one look.
        if (std::is_sorted(keyed.begin(), keyed.end(), before)) return;
        std::stable_sort(keyed.begin(), keyed.end(), before);
        for (std::size_t i = 0; i < keyed.size(); ++i) items[static_cast<typename Items::size_type>(i)] = keyed[i].second;
    }

    // Turns items already in the column's order round to the other direction
    // in one pass: runs of equal keys keep the order they had, as a sort
    // would leave them.
    template <class Items, class RowOf>
    void Reverse(Items& items, int column, RowOf rowOf) const {
        std::reverse(items.begin(), items.end());
        for (auto run = items.begin(); run != items.end();) {
            const std::u16string_view key = Key(column, rowOf(*run));
            auto end = std::next(run);
            while (end != items.end() && Key(column, rowOf(*end)) == key) ++end;
            std::reverse(run, end);
            run = end;
        }
    }

private:
    struct Column {
        std::vector<char16_t> chars;
        std::vector<std::uint32_t> starts;
        bool built = false;
    };
    std::vector<Column> columns_;
};
