/*
 * Wraps one POSIX descriptor in calls that return 0 or an errno value; several retry the system
 * call when EINTR interrupts it. open takes its flags from OpenFlags, and reads, writes and
 * reservations first check with FitsOffsets that the range ends within off_t. makeOrdinary
 * rebuilds the 0666-less-umask mode from /proc/self/status. The free functions work by path
 * through lstat, so a symbolic link counts as itself; RenameNoReplace tries renameat2, then link
 * and unlink, then a test and a plain rename.
 */
#include "platform/PosixFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr mode_t kOrdinaryFileMode = 0666;
constexpr mode_t kPrivateFileMode = 0600;
constexpr QByteArrayView kUmaskField = "Umask:";
constexpr uint64_t kMaxOffset = uint64_t(std::numeric_limits<off_t>::max());

int OpenFlags(PosixFile::Access access)
{
    // Added to every access mode; ReadOnly, and any value outside the enum, reaches the return
    // after the switch.
    constexpr int always = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    switch (access) {
    case PosixFile::Access::CreateNew:
        return always | O_RDWR | O_CREAT | O_EXCL;
    case PosixFile::Access::CreateTruncate:
        return always | O_RDWR | O_CREAT | O_TRUNC;
    case PosixFile::Access::ReadWrite:
        return always | O_RDWR;
    case PosixFile::Access::WriteOnly:
        return always | O_WRONLY;
    case PosixFile::Access::ReadOnly:
        break;
    }
    return always | O_RDONLY;
}

bool FitsOffsets(uint64_t offset, uint64_t length)
{
    // The subtraction never overflows, unlike offset + length: an offset of kMaxOffset with length
    // 1 fails, since 1 > 0.
    return offset <= kMaxOffset && length <= kMaxOffset - offset;
}

bool LinkStatus(const QString& path, struct stat* status)
{
    // lstat examines a symbolic link itself, not what it points at.
    return ::lstat(QFile::encodeName(path).constData(), status) == 0;
}

// The process's umask as the kernel reports it; umask() itself could only read
// it by changing it, for every thread at once.
bool ReadUmask(mode_t* mask)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Read whole: the kernel reports no size for it, so it never seems to have more.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(kUmaskField))
            continue;
        // The value after the field name is octal; it is trimmed first, since whitespace separates
        // it from the name.
        bool ok = false;
        *mask = mode_t(line.sliced(kUmaskField.size()).trimmed().toUInt(&ok, 8));
        return ok;
    }
    return false;
}

int ChangeMode(int fd, mode_t mode)
{
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

} // namespace

PosixFile::~PosixFile()
{
    close();
}

int PosixFile::open(const QString& path, Access access, NewFileMode mode)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    // The mode matters only when O_CREAT makes the file, and the umask still takes bits from it.
    const mode_t bits = mode == NewFileMode::Private ? kPrivateFileMode : kOrdinaryFileMode;
    do
        m_fd = ::open(name.constData(), OpenFlags(access), bits);
    while (m_fd < 0 && errno == EINTR);
    return m_fd < 0 ? errno : 0;
}

int PosixFile::close()
{
    if (m_fd < 0)
        return 0;
    // Never retried: Linux releases the descriptor even when close fails.
    const int result = ::close(m_fd);
    // Cleared before returning, so that a later close, or the destructor, does not close the
    // number again.
    m_fd = -1;
    return result == 0 ? 0 : errno;
}

int PosixFile::writeAt(const char* data, size_t size, uint64_t offset)
{
    if (!FitsOffsets(offset, size))
        return EFBIG;
    while (size > 0) {
        const ssize_t written = ::pwrite(m_fd, data, size, off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // A write that makes no progress would loop for ever, so it is reported as EIO.
        if (written == 0)
            return EIO;
        data += written;
        size -= size_t(written);
        offset += uint64_t(written);
    }
    return 0;
}

int PosixFile::readAt(char* data, size_t size, uint64_t offset, size_t* done)
{
    *done = 0;
    if (!FitsOffsets(offset, size))
        return EFBIG;
    while (*done < size) {
        const ssize_t got = ::pread(m_fd, data + *done, size - *done, off_t(offset + *done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        // End of file: 0 comes back with *done short of size.
        if (got == 0)
            break;
        *done += size_t(got);
    }
    return 0;
}

int PosixFile::reserve(uint64_t offset, uint64_t length)
{
    if (!FitsOffsets(offset, length))
        return EFBIG;
    // posix_fallocate returns its error; it does not set errno.
    int error = 0;
    do
        error = ::posix_fallocate(m_fd, off_t(offset), off_t(length));
    while (error == EINTR);
    // EOPNOTSUPP means the file system cannot reserve, and EINVAL also comes for a length of 0, so
    // both count as success.
    return error == EOPNOTSUPP || error == EINVAL ? 0 : error;
}

int PosixFile::truncate(uint64_t length)
{
    if (length > kMaxOffset)
        return EFBIG;
    int result = 0;
    do
        result = ::ftruncate(m_fd, off_t(length));
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int PosixFile::availableSpace(uint64_t* bytes) const
{
    struct statvfs status{};
    int result = 0;
    do
        result = ::fstatvfs(m_fd, &status);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return errno;
    // f_bavail counts blocks open to unprivileged users, in units of f_frsize; a product past 64
    // bits saturates at the largest value instead of wrapping.
    const uint64_t blocks = status.f_bavail;
    const uint64_t blockSize = status.f_frsize;
    *bytes = blockSize != 0 && blocks > std::numeric_limits<uint64_t>::max() / blockSize
        ? std::numeric_limits<uint64_t>::max()
        : blocks * blockSize;
    return 0;
}

int PosixFile::getStatus(uint64_t* size, bool* isRegular) const
{
    struct stat status{};
    if (::fstat(m_fd, &status) != 0)
        return errno;
    *size = uint64_t(status.st_size);
    *isRegular = S_ISREG(status.st_mode);
    return 0;
}

void PosixFile::adviseSequential() const
{
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

int PosixFile::setTimes(FILETIME time)
{
    constexpr int64_t kTicksPerSecond = int64_t(kFileTimeTicksPerSecond);
    constexpr int64_t kNanosecondsPerTick = 100;
    const int64_t ticks = int64_t(time) - int64_t(kFileTimeUnixEpoch);
    // Floor division: times before 1970 are negative.
    int64_t seconds = ticks / kTicksPerSecond;
    int64_t rest = ticks % kTicksPerSecond;
    // Division truncates toward zero; the correction makes ticks of -1 give seconds -1 and a rest
    // one tick short of a full second, one tick before the epoch.
    if (rest < 0) {
        --seconds;
        rest += kTicksPerSecond;
    }
    const timespec stamp{time_t(seconds), long(rest * kNanosecondsPerTick)};
    const timespec times[2] = {stamp, stamp};
    return ::futimens(m_fd, times) == 0 ? 0 : errno;
}

int PosixFile::sync()
{
    int result = 0;
    do
        result = ::fsync(m_fd);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int PosixFile::setAttribute(const char* name, QByteArrayView value)
{
    // Flags 0: the attribute is created or replaced.
    return ::fsetxattr(m_fd, name, value.data(), size_t(value.size()), 0) == 0 ? 0 : errno;
}

int PosixFile::readAttribute(const char* name, qsizetype maxSize, QByteArray* value) const
{
    QByteArray bytes(maxSize, Qt::Uninitialized);
    const ssize_t size = ::fgetxattr(m_fd, name, bytes.data(), size_t(bytes.size()));
    if (size < 0)
        return errno;
    // On failure *value stays as it was; on success it holds exactly the bytes the kernel
    // returned.
    bytes.truncate(qsizetype(size));
    *value = bytes;
    return 0;
}

int PosixFile::removeAttribute(const char* name)
{
    return ::fremovexattr(m_fd, name) == 0 ? 0 : errno;
}

int PosixFile::makePrivate()
{
    return ChangeMode(m_fd, kPrivateFileMode);
}

int PosixFile::makeOrdinary()
{
    mode_t mask = 0;
    // Without a readable umask the mode stays as it was and ENOTSUP comes back.
    if (!ReadUmask(&mask))
        return ENOTSUP;
    return ChangeMode(m_fd, kOrdinaryFileMode & ~mask);
}

int RenameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the file system or kernel does not take RENAME_NOREPLACE, so the next
    // way is tried; any other error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot refuse a taken name while renaming; a hard link can.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return 0;
        // link already failed with EEXIST had the name been taken; here the source could not go,
        // so the new name is removed again, the file keeps only its old one, and the unlink error
        // is returned.
        const int error = errno;
        ::unlink(target.constData());
        return error;
    }
    // EPERM or EOPNOTSUPP: the file system has no hard links.
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    // Without hard links either: test, then rename.
    if (PathExists(to))
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

bool PathExists(const QString& path)
{
    struct stat status{};
    // Any lstat failure, a refused permission included, counts as nothing there.
    return LinkStatus(path, &status);
}

bool IsRegularFile(const QString& path)
{
    struct stat status{};
    return LinkStatus(path, &status) && S_ISREG(status.st_mode);
}
