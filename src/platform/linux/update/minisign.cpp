/*
 * Parses minisign key and signature files and checks a signature with libsodium's Ed25519. Files
 * are read only up to 64 KiB, split into lines with any carriage return dropped, and their base64
 * lines decoded strictly. A key is 2 algorithm bytes, an 8-byte id and a 32-byte key; a signature
 * is 2 algorithm bytes, the key's 8-byte id and 64 bytes, then a trusted comment and a 64-byte
 * global signature. minisignVerify needs the ids to agree and both signatures to hold.
 */
#include "platform/linux/update/minisign.h"

#include <QFile>
#include <QList>

#include "platform/linux/update/sodium_library.h"

namespace {
constexpr qint64 kMaxSignatureFile = 64 * 1024;

// Any character that is not base64 fails the decoding rather than being skipped; only whitespace
// around the line is trimmed first.
std::optional<QByteArray> base64(const QByteArray& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// Accepts CRLF files. Trailing empty lines are dropped so that a final newline does not count, but
// an empty line inside stays and breaks the line counts below.
QList<QByteArray> lines(const QByteArray& text) {
    QList<QByteArray> result;
    for (const QByteArray& line : text.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r')) l.chop(1);
        result << l;
    }
    while (!result.isEmpty() && result.last().isEmpty()) result.removeLast();
    return result;
}

std::optional<QByteArray> readSmall(const QString& path) {
    QFile file(path);
    // The size is checked before reading, so an oversized file is never read in.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSignatureFile) return std::nullopt;
    return file.readAll();
}
}  // namespace

std::optional<MinisignKey> MinisignKey::parse(const QByteArray& text) {
    QList<QByteArray> l = lines(text);
    // Without its comment line, exactly one line must remain, the key itself.
    if (!l.isEmpty() && l.first().startsWith("untrusted comment:")) l.removeFirst();
    if (l.size() != 1) return std::nullopt;
    const std::optional<QByteArray> raw = base64(l.first());
    // 42 bytes: "Ed", the 8-byte id from offset 2, the 32-byte key from offset 10.
    if (!raw || raw->size() != 2 + 8 + 32 || !raw->startsWith("Ed")) return std::nullopt;
    return MinisignKey{raw->mid(2, 8), raw->mid(10, 32)};
}

std::optional<MinisignKey> MinisignKey::read(const QString& path) {
    const std::optional<QByteArray> text = readSmall(path);
    return text ? parse(*text) : std::nullopt;
}

QString MinisignKey::idText() const {
    QByteArray reversed;
    // Printed last stored byte first: id bytes 01 02 03 04 05 06 07 08 give "0807060504030201".
    for (auto it = id.crbegin(); it != id.crend(); ++it) reversed.append(*it);
    return QString::fromLatin1(reversed.toHex().toUpper());
}

std::optional<MinisignSignature> MinisignSignature::parse(const QByteArray& text) {
    const QList<QByteArray> l = lines(text);
    static const QByteArray kTrusted = "trusted comment: ";
    // Exactly four lines: untrusted comment, signature, trusted comment, global signature.
    if (l.size() != 4 || !l[0].startsWith("untrusted comment:") || !l[2].startsWith(kTrusted))
        return std::nullopt;
    const std::optional<QByteArray> raw = base64(l[1]);
    const std::optional<QByteArray> global = base64(l[3]);
    if (!raw || raw->size() != 2 + 8 + 64 || !global || global->size() != 64) return std::nullopt;
    const QByteArray algorithm = raw->left(2);
    // "Ed" signs the message itself and "ED" its hash; any other algorithm is refused.
    if (algorithm != "Ed" && algorithm != "ED") return std::nullopt;
    return MinisignSignature{algorithm == "ED", raw->mid(2, 8), raw->mid(10, 64),
                             l[2].mid(kTrusted.size()), *global};
}

std::optional<MinisignSignature> MinisignSignature::read(const QString& path) {
    const std::optional<QByteArray> text = readSmall(path);
    return text ? parse(*text) : std::nullopt;
}

bool minisignVerify(const MinisignKey& key, const QByteArray& message,
                    const MinisignSignature& signature) {
    const Sodium* sodium = Sodium::get();
    if (!sodium || key.id != signature.keyId) return false;
    const auto* pk = reinterpret_cast<const unsigned char*>(key.publicKey.constData());
    QByteArray signedBytes = message;
    if (signature.prehashed) {
        // A prehashed signature covers the unkeyed BLAKE2b hash of crypto_generichash_BYTES_MAX
        // (64) bytes, which replaces the message as the signed bytes.
        signedBytes.resize(crypto_generichash_BYTES_MAX);
        sodium->crypto_generichash(reinterpret_cast<unsigned char*>(signedBytes.data()),
                                   signedBytes.size(),
                                   reinterpret_cast<const unsigned char*>(message.constData()),
                                   message.size(), nullptr, 0);
    }
    if (sodium->crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(signature.signature.constData()),
            reinterpret_cast<const unsigned char*>(signedBytes.constData()), signedBytes.size(),
            pk) != 0)
        return false;
    // The global signature covers the signature bytes followed by the trusted comment, so a
    // changed comment fails here even when the first check held.
    const QByteArray global = signature.signature + signature.trustedComment;
    return sodium->crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.globalSignature.constData()),
               reinterpret_cast<const unsigned char*>(global.constData()), global.size(), pk) == 0;
}
