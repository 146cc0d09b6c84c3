/*
 * Writes and reads the fixed-size binary record kept at the end of a partly downloaded file. The
 * record holds a magic tag, a version, the URL as UTF-16 units, the file size, a section count and
 * a fixed table of sections, all little-endian. Decode accepts a record only if its length, tag,
 * version, count, URL terminator and section layout all check out, and only then replaces the
 * stub. ReadDownloadStub takes the file's last kSize bytes and requires the file to be exactly its
 * recorded size plus the stub. A separate extended attribute holding the size marks a finished
 * file.
 */
#include "engine/DownloadStub.h"

#include "engine/HttpDownloaderException.h"
#include "platform/BinaryWriter.h"
#include "platform/FileException.h"
#include "platform/PosixFile.h"

#include <QtEndian>

#include <cerrno>

namespace {

constexpr char kMagic[] = {'V', 'R', 'D', '\0'};
constexpr uint16_t kVersion = 2;
constexpr qsizetype kUrlUnits = DownloadStub::kMaxUrlLength + 1;

// Offsets in the stub.
constexpr qsizetype kVersionOffset = 4;
constexpr qsizetype kUrlOffset = 6;
// The URL field holds kMaxUrlLength units plus a terminating NUL, at two bytes per unit.
constexpr qsizetype kFileSizeOffset = kUrlOffset + 2 * kUrlUnits; // 4176
constexpr qsizetype kCountOffset = kFileSizeOffset + 8;           // 4184
constexpr qsizetype kSectionsOffset = kCountOffset + 4;           // 4188
// Each section is a 4-byte reached-zero flag followed by three 8-byte offsets.
constexpr qsizetype kSectionBytes = 28;
constexpr char kCompleteMark[] = "user.vandrel.complete";
constexpr qsizetype kCompleteMarkSize = 8;
// Ties the layout to kSize, so changing a field or kMaxSections without changing kSize fails to
// compile.
static_assert(kSectionsOffset + DownloadStub::kMaxSections * kSectionBytes == DownloadStub::kSize);

template <typename T> T LittleEndianAt(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

DownloadStubSection SectionAt(const QByteArray& bytes, uint32_t index)
{
    const qsizetype at = kSectionsOffset + kSectionBytes * index;
    DownloadStubSection section;
    section.m_bIsReachedZero = LittleEndianAt<int32_t>(bytes, at);
    section.m_nRangeStartInitial = LittleEndianAt<uint64_t>(bytes, at + 4);
    section.m_nRangeStart = LittleEndianAt<uint64_t>(bytes, at + 12);
    section.m_nRangeEnd = LittleEndianAt<uint64_t>(bytes, at + 20);
    return section;
}

// The text before the field's first NUL; false when the field has none.
bool UrlAt(const QByteArray& bytes, QString* url)
{
    // Scans every unit of the field, including the last one, so a URL of exactly kMaxUrlLength
    // units still finds its NUL.
    for (qsizetype i = 0; i < kUrlUnits; ++i) {
        if (LittleEndianAt<uint16_t>(bytes, kUrlOffset + 2 * i) == 0) {
            QString text(i, Qt::Uninitialized);
            for (qsizetype k = 0; k < i; ++k)
                text[k] = QChar(LittleEndianAt<uint16_t>(bytes, kUrlOffset + 2 * k));
            *url = text;
            return true;
        }
    }
    return false;
}

bool IsConsistent(const DownloadStub& stub)
{
    const uint64_t size = stub.m_nFileSize;
    // A size of zero allows only a single section whose three offsets are all 0.
    if (size == 0) {
        const DownloadStubSection& only = stub.m_sections[0];
        return stub.m_nSectionCount == 1 && only.m_nRangeStartInitial == 0 && only.m_nRangeStart == 0
            && only.m_nRangeEnd == 0;
    }
    // Sections must tile the file with no gaps and no overlap: each begins right after the
    // previous end, and its current start lies between its initial start and one past its end. For
    // size 100, sections 0-49 and 50-99 pass, but a second section starting at 51 fails.
    uint64_t next = 0; // where the next record must begin
    for (uint32_t i = 0; i < stub.m_nSectionCount; ++i) {
        const DownloadStubSection& s = stub.m_sections[i];
        if (s.m_nRangeStartInitial != next || s.m_nRangeEnd >= size || s.m_nRangeStart < s.m_nRangeStartInitial
            || s.m_nRangeStart > s.m_nRangeEnd + 1)
            return false;
        next = s.m_nRangeEnd + 1;
    }
    return next == size;
}

} // namespace

QByteArray DownloadStub::Encode() const
{
    BinaryWriter out;
    out.writeBytes(QByteArray(kMagic, sizeof kMagic));
    out.writeUInt16(kVersion);
    // A URL too long for the field is written as empty rather than cut short.
    const QString url = m_strUrl.size() <= kMaxUrlLength ? m_strUrl : QString();
    for (QChar unit : url)
        out.writeUInt16(unit.unicode());
    // Pads with NULs up to and including the terminator, so the field is always kUrlUnits units
    // long.
    out.writeBytes(QByteArray(2 * (kUrlUnits - url.size()), '\0'));
    out.writeUInt64(m_nFileSize);
    out.writeUInt32(m_nSectionCount);
    // All kMaxSections slots are written, with unused ones zeroed, so the output is always kSize
    // bytes.
    for (uint32_t i = 0; i < kMaxSections; ++i) {
        const DownloadStubSection section = i < m_nSectionCount ? m_sections[i] : DownloadStubSection();
        out.writeInt32(section.m_bIsReachedZero);
        out.writeUInt64(section.m_nRangeStartInitial);
        out.writeUInt64(section.m_nRangeStart);
        out.writeUInt64(section.m_nRangeEnd);
    }
    return out.data();
}

bool DownloadStub::Decode(const QByteArray& bytes)
{
    if (bytes.size() != kSize || !bytes.startsWith(QByteArrayView(kMagic, sizeof kMagic))
        || LittleEndianAt<uint16_t>(bytes, kVersionOffset) != kVersion)
        return false;
    // Decodes into a local copy, so a rejected record leaves *this unchanged.
    DownloadStub stub;
    stub.m_nFileSize = LittleEndianAt<uint64_t>(bytes, kFileSizeOffset);
    stub.m_nSectionCount = LittleEndianAt<uint32_t>(bytes, kCountOffset);
    // The count is checked before the loop, so the loop never reads past the section table.
    if (stub.m_nSectionCount < 1 || stub.m_nSectionCount > kMaxSections || !UrlAt(bytes, &stub.m_strUrl))
        return false;
    for (uint32_t i = 0; i < stub.m_nSectionCount; ++i)
        stub.m_sections[i] = SectionAt(bytes, i);
    if (!IsConsistent(stub))
        return false;
    *this = stub;
    return true;
}

void ReadDownloadStub(const QString& path, DownloadStub& stub)
{
    PosixFile file;
    if (const int error = file.open(path, PosixFile::Access::ReadOnly))
        throw CFileException(error, path);
    uint64_t length = 0;
    bool isRegular = false;
    if (const int error = file.getStatus(&length, &isRegular))
        throw CFileException(error, path);
    // The stub occupies the file's last kSize bytes, so a shorter file cannot hold one.
    if (!isRegular || length < DownloadStub::kSize)
        throw CHttpDownloaderException();
    QByteArray bytes(DownloadStub::kSize, Qt::Uninitialized);
    size_t done = 0;
    if (const int error = file.readAt(bytes.data(), size_t(bytes.size()), length - DownloadStub::kSize, &done))
        throw CFileException(error, path);
    DownloadStub read;
    // A short read counts as a bad stub, and the data before the stub must be exactly the recorded
    // file size.
    if (done != DownloadStub::kSize || !read.Decode(bytes) || read.m_nFileSize != length - DownloadStub::kSize)
        throw CHttpDownloaderException();
    stub = read;
}

int MarkComplete(PosixFile& file, uint64_t size)
{
    char value[kCompleteMarkSize];
    qToLittleEndian(size, value);
    return file.setAttribute(kCompleteMark, QByteArrayView(value, kCompleteMarkSize));
}

bool IsMarkedComplete(const QString& path, uint64_t size)
{
    PosixFile file;
    uint64_t length = 0;
    bool isRegular = false;
    QByteArray value;
    // Any failure to open the file, stat it or read the attribute counts as not marked. The mark
    // must hold the same size as the file's current length.
    return file.open(path, PosixFile::Access::ReadOnly) == 0 && file.getStatus(&length, &isRegular) == 0
        && isRegular && length == size && file.readAttribute(kCompleteMark, kCompleteMarkSize, &value) == 0
        && value.size() == kCompleteMarkSize && qFromLittleEndian<uint64_t>(value.constData()) == size;
}

int RemoveCompleteMark(PosixFile& file)
{
    const int error = file.removeAttribute(kCompleteMark);
    // A missing attribute, or a file system without attributes, counts as success.
    return error == ENODATA || error == ENOTSUP ? 0 : error;
}
