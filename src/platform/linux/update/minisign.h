#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// minisign's Ed25519 public keys and signatures, checked with libsodium.
struct MinisignKey {
    QByteArray id;         // 8 bytes
    QByteArray publicKey;  // 32 bytes

    // The key file's text: an optional "untrusted comment:" line, then the key.
    static std::optional<MinisignKey> parse(const QByteArray& text);
    static std::optional<MinisignKey> read(const QString& path);
    // As minisign prints it: upper-case hexadecimal, most significant byte first.
    QString idText() const;
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": the signature is over the BLAKE2b-512 of the file
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment;
    QByteArray globalSignature;

    static std::optional<MinisignSignature> parse(const QByteArray& text);
    static std::optional<MinisignSignature> read(const QString& path);
};

// The signature was made by `key` over `message`, trusted comment included.
bool minisignVerify(const MinisignKey& key, const QByteArray& message,
                    const MinisignSignature& signature);
