#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace character {

// The bytes handed to nlohmann's parser, remembering how far it has read:
// where a value the reader refuses stands, and where a value begins and ends.
struct JsonCursor {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** furthest = nullptr;

    reference operator*() const { return *at; }
    JsonCursor& operator++()
    {
        *furthest = std::max(*furthest, ++at);
        return *this;
    }
    JsonCursor operator++(int)
    {
        JsonCursor before = *this;
        ++*this;
        return before;
    }
    bool operator==(const JsonCursor& other) const { return at == other.at; }
    bool operator!=(const JsonCursor& other) const { return at != other.at; }
};

} // namespace character
