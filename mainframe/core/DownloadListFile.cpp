/*
 * Encodes and decodes the binary download-list format. A file is a fixed header with magic bytes,
 * a version, a zero field and the record count. One record per item follows, holding its scheduled
 * flag and then the download's own serialized fields. The header is read before any record, and
 * ReadRecord throws CArchiveException when the data ends early.
 */
#include "mainframe/core/DownloadListFile.h"

#include "engine/HttpDownloader.h"
#include "mainframe/core/DownloadItem.h"
#include "platform/ArchiveException.h"
#include "platform/BinaryReader.h"
#include "platform/BinaryWriter.h"

#include <QIODevice>

namespace {

constexpr char kMagic[] = "VRLF";
constexpr int kMagicSize = 4;
constexpr uint16_t kVersion = 2;

} // namespace

QByteArray CDownloadListFile::EncodeHeader(uint32_t count)
{
    BinaryWriter header;
    header.writeBytes(QByteArray(kMagic, kMagicSize));
    header.writeUInt16(kVersion);
    // A zero field that ReadHeader does not check.
    header.writeUInt16(0);
    header.writeUInt32(count);
    return header.data();
}

std::optional<uint32_t> CDownloadListFile::ReadHeader(QIODevice& file)
{
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() != kHeaderSize || !header.startsWith(QByteArray(kMagic, kMagicSize)))
        return std::nullopt;
    const auto byteAt = [&header](int offset) { return uint32_t(uint8_t(header[offset])); };
    // The version is little-endian at bytes 4 and 5; any other version rejects the file.
    if ((byteAt(4) | byteAt(5) << 8) != kVersion)
        return std::nullopt;
    // The count is little-endian at bytes 8 to 11.
    return byteAt(8) | byteAt(9) << 8 | byteAt(10) << 16 | byteAt(11) << 24;
}

void CDownloadListFile::WriteRecord(BinaryWriter& archive, const CDownloadItem& item)
{
    // The record is built in its own writer and then appended to the archive.
    BinaryWriter record;
    record.writeUInt32(uint32_t(item.IsScheduled()));
    item.m_pDownloader->Serialize(record);
    archive.writeBytes(record.data());
}

std::unique_ptr<CDownloadItem> CDownloadListFile::ReadRecord(BinaryReader& archive)
{
    auto item = std::make_unique<CDownloadItem>();
    uint32_t scheduled = 0;
    if (!archive.readUInt32(&scheduled))
        throw CArchiveException(CArchiveException::EndOfFile);
    item->SetScheduled(scheduled != 0);
    // The archive is handed to the download's constructor for the rest of the record.
    item->m_pDownloader = new CHttpDownloader(archive, item.get());
    return item;
}
