#pragma once

#include <QList>
#include <QString>

// Portable bundles for update tests, signed by the release tooling itself
// (scripts/sign-bundle with minisign), so that its format and the program's check
// are held to each other. Each fails the running test when a tool does not succeed.
namespace UpdateBundles {
// A fresh unencrypted minisign key pair: returns the secret key; KEY.pub beside it.
QString makeKey(const QString& dir, const QString& name);
// The key id as minisign prints it in the public key's comment.
QString keyId(const QString& secretKey);
// A small bundle: bin/zivozorid (a script printing "build N"), share/zivozorid/info.json
// and, when given, the public key it trusts.
void makeBundle(const QString& bundle, int build, const QString& publicKey = {});
void sign(const QString& bundle, const QString& secretKey);
// Zips the folder `name` inside `parent` with Info-ZIP's zip, as a release does.
void zip(const QString& parent, const QString& name, const QString& zipPath);

struct ZipEntry {
    enum Kind { File, Folder, Link } kind = File;
    QByteArray name;
    QByteArray data;  // a file's content, a link's target
};
// A zip holding exactly these entries, however hostile their names.
void writeZip(const QString& zipPath, const QList<ZipEntry>& entries);
}  // namespace UpdateBundles
