#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace rules {

// Byte-for-byte equality; most rows differ in their first byte, so check it
// before paying for a memcmp call.
constexpr bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a == b));
}

// Rule tables are arrays of rows whose first member `key` is the exact text
// they are keyed on; comparison is byte for byte, nothing trimmed or folded.
template <typename Row>
constexpr const Row* findRow(std::span<const Row> table, std::string_view key)
{
    for (const Row& row : table)
        if (sameText(row.key, key))
            return &row;
    return nullptr;
}

// Small canonical numbers ("7", "21"; no sign, no leading zero) as int, else -1.
constexpr int smallNumber(std::string_view text)
{
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text.front() == '0'))
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// For tables keyed on consecutive numbers: the row by index instead of a scan.
template <typename Row>
constexpr const Row* findNumberRow(std::span<const Row> table, std::string_view key)
{
    const int first = smallNumber(table.front().key);
    const int value = smallNumber(key);
    if (value < first || value - first >= static_cast<int>(table.size()))
        return nullptr;
    const Row& row = table[static_cast<std::size_t>(value - first)];
    return sameText(row.key, key) ? &row : nullptr;
}

template <typename Row, typename Value>
constexpr std::optional<Value> lookup(std::span<const Row> table, std::string_view key, Value Row::*column)
{
    if (const Row* row = findRow(table, key))
        return row->*column;
    return std::nullopt;
}

} // namespace rules
