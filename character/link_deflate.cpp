/*
 * Provides the zlib side of character links for the desktop and the command line. crc32 backs the
 * checksum in link.cpp, and deflatedLink compresses content with raw deflate before linkWith
 * frames it. linkContent goes the other way: linkData checks the framing, the bytes are inflated
 * in chunks up to a cap, and inflatedProblem checks the size and checksum. characterLink and
 * readCharacterLink connect these steps to character files.
 */
#include "character/link_deflate.h"

#include "character/character_link.h"
#include "character/crc32.h"
#include "character/link.h"

#include <zlib.h>

#include <array>

namespace character {

namespace {

// Raw deflate: no zlib header or checksum, as the browser's "deflate-raw" streams.
constexpr int rawWindowBits = -15;

} // namespace

// crc32_z takes a z_size_t length, so the whole view is covered even when its size exceeds what
// uInt holds. Passing the previous value continues an earlier checksum.
std::uint32_t crc32(std::uint32_t crc, std::string_view bytes)
{
    return static_cast<std::uint32_t>(
        ::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(bytes.size())));
}

std::string deflatedLink(std::string_view address, std::string_view bytes)
{
    z_stream stream{};
    // Uses best compression and memory level 9 with a raw 2^15 window, matching what the browser's
    // deflate-raw inflates.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, rawWindowBits, 9, Z_DEFAULT_STRATEGY);
    // Sizing the buffer with deflateBound lets a single Z_FINISH call produce the whole stream;
    // total_out then trims off the unused room.
    std::string deflated(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
    stream.avail_out = static_cast<uInt>(deflated.size());
    deflate(&stream, Z_FINISH); // the bound leaves room for everything in one call
    deflated.resize(stream.total_out);
    deflateEnd(&stream);
    return linkWith(address, bytes, deflated);
}

LinkContent linkContent(std::string_view link, std::size_t cap)
{
    LinkData data = linkData(link);
    if (!data.reason.empty())
        return {{}, std::move(data.reason)};

    z_stream stream{};
    if (inflateInit2(&stream, rawWindowBits) != Z_OK)
        return {{}, std::string(linkDamaged())};
    stream.next_in = reinterpret_cast<Bytef*>(data.deflated.data());
    stream.avail_in = static_cast<uInt>(data.deflated.size());
    LinkContent content;
    std::array<char, 16 * 1024> chunk{};
    int status = Z_OK;
    // Stops at stream end, on any zlib error or stall, or once `cap` bytes are held.
    while (status == Z_OK && content.bytes.size() < cap) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        // Each round may write only up to what the cap still allows, so `bytes` never grows past
        // `cap`. With a cap of 100 and 95 bytes held, the next round gets 5 bytes of room.
        stream.avail_out = static_cast<uInt>(std::min(chunk.size(), cap - content.bytes.size()));
        status = inflate(&stream, Z_NO_FLUSH);
        content.bytes.append(chunk.data(),
                             static_cast<std::size_t>(reinterpret_cast<char*>(stream.next_out) - chunk.data()));
    }
    inflateEnd(&stream);
    // Stopped at the cap: what was inflated stays, to show how far it went.
    if (content.bytes.size() >= cap) {
        content.reason = linkUnpackedTooBig();
        return content;
    }
    // A stream that ends early, or input left over after the stream's end, counts as damage. For
    // version 2 the checksum bytes were already removed by linkData.
    if (status != Z_STREAM_END || stream.avail_in != 0)
        return {{}, std::string(linkDamaged())};
    content.reason = inflatedProblem(data, content.bytes);
    if (!content.reason.empty())
        content.bytes.clear();
    return content;
}

} // namespace character

namespace character {

std::string characterLink(std::string_view address, const SavedCharacter& saved)
{
    return deflatedLink(address, characterFile(saved, Layout::Compact));
}

ReadResult readCharacterLink(std::string_view link)
{
    // One byte past the reader's limit, so that a bomb is refused for its size.
    const LinkContent content = linkContent(link, largestFile + 1);
    // The reason comes back both passed through linkRefusal and as given.
    if (!content.reason.empty())
        return {std::nullopt, linkRefusal(content.reason), content.reason};
    return readLinkedCharacter(link, content.bytes);
}

} // namespace character
