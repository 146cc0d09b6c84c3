/*
 * Maps the Windows hash calls onto nettle hash descriptors. An algorithm handle holds only the
 * chosen nettle_hash. A hash handle pairs that descriptor with the caller's context buffer and a
 * finished flag. Callers open the algorithm, read ObjectLength and HashDigestLength, create a hash
 * over a buffer at least ObjectLength long, hash data any number of times and finish once. The
 * hash and algorithm handles can then be released in either order, because a hash handle keeps the
 * static nettle descriptor, not the algorithm handle.
 */
#include "platform/desktop/Cng.h"

#include <nettle/nettle-meta.h>

#include <cstring>
#include <new>

namespace cng {

// An algorithm handle points to this; its descriptor's context_size and digest_size answer the two
// supported properties.
struct Algorithm
{
    const nettle_hash* hash;
};

struct Hash
{
    const nettle_hash* hash;
    void* context; // the caller's hash object
    // Set by BCryptFinishHash; after that, BCryptHashData and BCryptFinishHash both return
    // STATUS_INVALID_HANDLE.
    bool finished;
};

namespace {

struct Entry
{
    const char16_t* id;
    const nettle_hash* hash;
};

// BCryptOpenAlgorithmProvider compares these ids exactly and case-sensitively, so "sha256" matches
// nothing and gives STATUS_NOT_FOUND.
const Entry kAlgorithms[] = {
    {u"MD2", &nettle_md2},       {u"MD4", &nettle_md4},       {u"MD5", &nettle_md5},
    {u"SHA1", &nettle_sha1},     {u"SHA256", &nettle_sha256}, {u"SHA384", &nettle_sha384},
    {u"SHA512", &nettle_sha512},
};

// What operator new guarantees, and what every nettle context needs at most.
constexpr uintptr_t kObjectAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// *pcbResult is set to 4 before the buffer check, so a caller passing a null or 2-byte buffer
// still learns the needed size alongside STATUS_BUFFER_TOO_SMALL.
NTSTATUS PutUlong(ULONG value, uint8_t* output, ULONG cbOutput, ULONG* pcbResult)
{
    if (!pcbResult)
        return STATUS_INVALID_PARAMETER;
    *pcbResult = sizeof value;
    if (!output || cbOutput < sizeof value)
        return STATUS_BUFFER_TOO_SMALL;
    // memcpy writes in host byte order and does not need output to be aligned for a ULONG.
    std::memcpy(output, &value, sizeof value);
    return STATUS_SUCCESS;
}

} // namespace

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, QStringView algId)
{
    if (!phAlgorithm)
        return STATUS_INVALID_PARAMETER;
    for (const Entry& entry : kAlgorithms) {
        if (algId != QStringView(entry.id))
            continue;
        *phAlgorithm = new (std::nothrow) Algorithm{entry.hash};
        return *phAlgorithm ? STATUS_SUCCESS : STATUS_NO_MEMORY;
    }
    return STATUS_NOT_FOUND;
}

NTSTATUS BCryptGetProperty(BCRYPT_ALG_HANDLE hAlgorithm, QStringView property, uint8_t* output, ULONG cbOutput,
                           ULONG* pcbResult)
{
    if (!hAlgorithm)
        return STATUS_INVALID_HANDLE;
    if (property == QStringView(BCRYPT_OBJECT_LENGTH))
        return PutUlong(hAlgorithm->hash->context_size, output, cbOutput, pcbResult);
    if (property == QStringView(BCRYPT_HASH_LENGTH))
        return PutUlong(hAlgorithm->hash->digest_size, output, cbOutput, pcbResult);
    return STATUS_NOT_SUPPORTED;
}

NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash, uint8_t* hashObject,
                          ULONG cbHashObject)
{
    if (!hAlgorithm)
        return STATUS_INVALID_HANDLE;
    // The context is used in place as a nettle context, so it must sit on a kObjectAlignment
    // boundary; a buffer from new[] passes, while buffer+1 fails.
    if (!phHash || !hashObject || reinterpret_cast<uintptr_t>(hashObject) % kObjectAlignment != 0)
        return STATUS_INVALID_PARAMETER;
    if (cbHashObject < hAlgorithm->hash->context_size)
        return STATUS_BUFFER_TOO_SMALL;
    *phHash = new (std::nothrow) Hash{hAlgorithm->hash, hashObject, false};
    if (!*phHash)
        return STATUS_NO_MEMORY;
    // init runs only after the handle exists, so a failed allocation leaves the caller's buffer
    // untouched.
    hAlgorithm->hash->init(hashObject);
    return STATUS_SUCCESS;
}

NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, const uint8_t* input, ULONG cbInput)
{
    if (!hHash || hHash->finished)
        return STATUS_INVALID_HANDLE;
    if (!input && cbInput > 0)
        return STATUS_INVALID_PARAMETER;
    if (cbInput > 0)
        hHash->hash->update(hHash->context, cbInput, input);
    return STATUS_SUCCESS;
}

NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, uint8_t* output, ULONG cbOutput)
{
    if (!hHash || hHash->finished)
        return STATUS_INVALID_HANDLE;
    // nettle's digest writes cbOutput bytes, so anything but exactly digest_size (32 for SHA256)
    // is refused.
    if (!output || cbOutput != hHash->hash->digest_size)
        return STATUS_INVALID_PARAMETER;
    hHash->hash->digest(hHash->context, cbOutput, output);
    hHash->finished = true; // CNG hashes are not reusable once finished
    return STATUS_SUCCESS;
}

NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash)
{
    if (!hHash)
        return STATUS_INVALID_HANDLE;
    // Only the handle is freed; the context buffer stays the caller's to release.
    delete hHash;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm)
{
    if (!hAlgorithm)
        return STATUS_INVALID_HANDLE;
    delete hAlgorithm;
    return STATUS_SUCCESS;
}

} // namespace cng
