#pragma once

#include <QByteArrayView>

namespace storage {

// Writes every byte to `descriptor`, whatever it is: a file, a device, a pipe
// or a terminal, blocking or not (a descriptor left non-blocking by whoever
// opened it is waited on until it takes more). False on the first error, with
// errno saying which.
bool writeAll(int descriptor, QByteArrayView bytes);

} // namespace storage
