/*
 * Computes one file digest on the object's own thread, started by the constructor. Compute opens
 * the algorithm, reads the object and digest sizes, allocates buffers and creates the hash. It
 * then reads the file chunk by chunk, feeding and counting each chunk, and finishes into hex text.
 * Run stores the outcome and only then sets m_bDone with release order, paired with IsDone's
 * acquire load so the owner sees the hash, failure and errno. Handles and buffers sit in
 * unique_ptrs, so every early return frees them in reverse order.
 */
#include "platform/desktop/HashRun.h"

#include "platform/PosixFile.h"
#include "platform/desktop/Cng.h"

#include <cerrno>
#include <memory>
#include <new>
#include <system_error>

using namespace cng;

namespace {

// These deleters let unique_ptr release the CNG handles; the status those calls return is dropped.
struct AlgorithmCloser
{
    void operator()(Algorithm* handle) const { BCryptCloseAlgorithmProvider(handle); }
};

struct HashDestroyer
{
    void operator()(cng::Hash* handle) const { BCryptDestroyHash(handle); }
};

// The size written back is not checked, because BCryptGetProperty succeeds only after copying all
// 4 bytes into value.
bool GetUlong(BCRYPT_ALG_HANDLE algorithm, QStringView property, ULONG& value)
{
    ULONG size = 0;
    return NT_SUCCESS(BCryptGetProperty(algorithm, property, reinterpret_cast<uint8_t*>(&value), sizeof value, &size));
}

} // namespace

CHashRun::CHashRun(const QString& path, const QString& algorithm)
    : m_strPath(path), m_strAlgorithm(algorithm)
{
    try {
        // If the thread cannot start, the object is done at once with a Hashing failure, so an
        // owner polling IsDone still sees an end.
        m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    } catch (const std::system_error&) {
        m_failure = Failure::Hashing;
        m_bDone.store(true, std::memory_order_release);
    }
}

CHashRun::~CHashRun()
{
    RequestStop(); // the jthread then joins
}

void CHashRun::Run(std::stop_token stop) noexcept
{
    m_failure = Compute(stop);
    // Clearing here means any failed run leaves Hash() empty, whatever Compute had set.
    if (m_failure != Failure::None)
        m_strHash.clear();
    m_bDone.store(true, std::memory_order_release);
}

CHashRun::Failure CHashRun::Compute(const std::stop_token& stop)
{
    BCRYPT_ALG_HANDLE algorithmHandle = nullptr;
    if (!NT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithmHandle, m_strAlgorithm)))
        return Failure::Hashing;
    // Declared before the hash handle, so it is closed after the hash is destroyed.
    const std::unique_ptr<Algorithm, AlgorithmCloser> algorithm(algorithmHandle);
    ULONG objectLength = 0;
    ULONG digestLength = 0;
    if (!GetUlong(algorithmHandle, BCRYPT_OBJECT_LENGTH, objectLength)
        || !GetUlong(algorithmHandle, BCRYPT_HASH_LENGTH, digestLength))
        return Failure::Hashing;
    // new[] gives the alignment the hash object needs.
    const std::unique_ptr<uint8_t[]> object(new (std::nothrow) uint8_t[objectLength]);
    const std::unique_ptr<uint8_t[]> digest(new (std::nothrow) uint8_t[digestLength]);
    // new (nothrow) yields null instead of throwing, so a size that cannot be allocated becomes
    // Failure::Memory.
    if (!object || !digest)
        return Failure::Memory;
    BCRYPT_HASH_HANDLE hashHandle = nullptr;
    if (!NT_SUCCESS(BCryptCreateHash(algorithmHandle, &hashHandle, object.get(), objectLength)))
        return Failure::Hashing;
    const std::unique_ptr<cng::Hash, HashDestroyer> hash(hashHandle);

    // Only a regular file: reading a FIFO or a device could block this thread,
    // and with it the owner's destruction, for ever.
    PosixFile file;
    uint64_t size = 0;
    bool isRegular = false;
    // Each step runs only while the previous one left 0, so FileError() reports the first errno
    // that occurred.
    m_nFileError = file.open(m_strPath, PosixFile::Access::ReadOnly);
    if (m_nFileError == 0)
        m_nFileError = file.getStatus(&size, &isRegular);
    // A directory, FIFO or device is reported as a File failure with EOPNOTSUPP.
    if (m_nFileError == 0 && !isRegular)
        m_nFileError = EOPNOTSUPP;
    if (m_nFileError != 0)
        return Failure::File;
    file.adviseSequential();
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkSize]);
    if (!buffer)
        return Failure::Memory;
    // The loop ends at the first read of 0 bytes, not at the size from getStatus, which goes
    // unused.
    for (uint64_t offset = 0;;) {
        size_t read = 0;
        m_nFileError = file.readAt(buffer.get(), kChunkSize, offset, &read);
        if (m_nFileError != 0)
            return Failure::File;
        if (read == 0)
            break;
        // Stopped: a digest of the bytes read so far would not be the file's.
        if (stop.stop_requested())
            return Failure::None;
        // read is at most kChunkSize (524288), so it fits in a ULONG.
        if (!NT_SUCCESS(BCryptHashData(hashHandle, reinterpret_cast<const uint8_t*>(buffer.get()), ULONG(read))))
            return Failure::Hashing;
        offset += read;
        // Relaxed order suffices: the counter publishes no other data the owner reads.
        m_nBytesProcessed.fetch_add(read, std::memory_order_relaxed);
    }
    if (!NT_SUCCESS(BCryptFinishHash(hashHandle, digest.get(), digestLength)))
        return Failure::Hashing;
    // Each digest byte becomes two lower-case hex digits; 32 SHA256 bytes give 64 characters.
    m_strHash = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest.get()), digestLength).toHex());
    return Failure::None;
}
