/*
 * Builds a character sheet's text directly in a std::string. StringRoom first grows the string by
 * the upper bound text::mostBytes gives, then writeSheetText writes bytes through put and here,
 * taking back trailing spaces with trimSpaces. When the room is destroyed, the string shrinks to
 * what was actually written.
 */
#include "character/sheet_text.h"

#include "character/sheet_text_lines.h"

#include <cstring>

namespace character {

namespace {

// Room made beforehand for the most the text can take, cut to what it took.
class StringRoom {
public:
    // Keeps the string's existing contents before start_, so appendSheetText adds after them.
    StringRoom(std::string& out, std::size_t most) : out_(out), start_(out.size())
    {
        out.resize(start_ + most);
        at_ = out.data() + start_;
    }
    ~StringRoom() { out_.resize(std::size_t(at_ - out_.data())); }
    StringRoom(const StringRoom&) = delete;
    StringRoom& operator=(const StringRoom&) = delete;

    // put checks no bounds: everything written must stay within the `most` bytes reserved in the
    // constructor.
    void put(std::string_view text)
    {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void put(char c, std::ptrdiff_t count = 1)
    {
        std::memset(at_, c, std::size_t(count));
        at_ += count;
    }
    const char* here() const { return at_; }
    // Stops at `from`, so only spaces written since that point are removed, never text from before
    // the line.
    void trimSpaces(const char* from)
    {
        while (at_ > from && at_[-1] == ' ')
            --at_;
    }

private:
    std::string& out_;
    std::size_t start_;
    char* at_ = nullptr;
};

} // namespace

void appendSheetText(std::string& out, const rules::Postava& postava)
{
    // The room is destroyed when this function returns, and only then is `out` cut to its final
    // length.
    StringRoom room(out, text::mostBytes(postava));
    text::writeSheetText(room, postava);
}

std::string sheetText(const rules::Postava& postava)
{
    std::string text;
    appendSheetText(text, postava);
    return text;
}

} // namespace character
