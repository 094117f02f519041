#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace rules {

// Rule tables are arrays of rows whose first member `key` is the exact text
// they are keyed on; comparison is byte for byte, nothing trimmed or folded.
template <typename Row>
constexpr const Row* findRow(std::span<const Row> table, std::string_view key)
{
    for (const Row& row : table)
        if (row.key == key)
            return &row;
    return nullptr;
}

template <typename Row, typename Value>
constexpr std::optional<Value> lookup(std::span<const Row> table, std::string_view key, Value Row::*column)
{
    if (const Row* row = findRow(table, key))
        return row->*column;
    return std::nullopt;
}

} // namespace rules
