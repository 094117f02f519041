#pragma once

// A folder as the storage tests see and shape it: every name in it, and the
// append-only attribute held while a test needs it (root only).

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Every name in `folder`, hidden ones too, in byte order.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder that keeps every name made in it (chattr +a) while it lives.
class AppendOnly {
public:
    explicit AppendOnly(const QString& folder) : descriptor_(::open(QFile::encodeName(folder).constData(), O_RDONLY))
    {
        int flags = 0;
        active_ = ::ioctl(descriptor_, FS_IOC_GETFLAGS, &flags) == 0
                  && ::ioctl(descriptor_, FS_IOC_SETFLAGS, &(flags |= FS_APPEND_FL)) == 0;
    }
    ~AppendOnly()
    {
        int flags = 0;
        if (active_ && ::ioctl(descriptor_, FS_IOC_GETFLAGS, &flags) == 0)
            ::ioctl(descriptor_, FS_IOC_SETFLAGS, &(flags &= ~FS_APPEND_FL));
        ::close(descriptor_);
    }
    bool active() const { return active_; }

private:
    int descriptor_;
    bool active_ = false;
};
