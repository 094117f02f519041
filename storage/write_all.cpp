/*
 * Loops write until every byte has gone, taking short writes in stride, retrying after EINTR and
 * sleeping in poll while a non-blocking descriptor is full.
 */
#include "storage/write_all.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace storage {

bool writeAll(int descriptor, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype size = bytes.size();
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // poll with no timeout waits until the descriptor takes data again. If poll is
            // interrupted, the loop simply goes back and tries the write again.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{descriptor, POLLOUT, 0};
                if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
                    return false;
                continue;
            }
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace storage
