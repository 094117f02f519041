#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <string_view>

namespace cli {

// Appends many short pieces to a QByteArray at the cost of one resize: room
// for the most they can take is made first, every copy is checked against its
// end, and what was not used is cut off when the room is closed. A QByteArray
// append per piece costs several times more than the piece.
class ByteRoom {
public:
    ByteRoom(QByteArray& out, qsizetype most) : out_(out)
    {
        const qsizetype start = out.size();
        out.resize(start + most);
        at_ = out.data() + start;
        end_ = out.data() + out.size();
    }
    ~ByteRoom() { out_.truncate(at_ - out_.constData()); }
    ByteRoom(const ByteRoom&) = delete;
    ByteRoom& operator=(const ByteRoom&) = delete;

    void put(std::string_view text)
    {
        Q_ASSERT(qsizetype(text.size()) <= end_ - at_);
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void put(char c, qsizetype count = 1)
    {
        Q_ASSERT(count >= 0 && count <= end_ - at_);
        std::memset(at_, c, std::size_t(count));
        at_ += count;
    }
    // Where the next byte goes, to come back to with trim().
    const char* here() const { return at_; }
    // Takes back the spaces written since `from`.
    void trimSpaces(const char* from)
    {
        Q_ASSERT(from >= out_.constData() && from <= at_);
        while (at_ > from && at_[-1] == ' ')
            --at_;
    }

private:
    QByteArray& out_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

} // namespace cli
