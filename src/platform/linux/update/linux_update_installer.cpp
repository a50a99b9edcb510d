#include "platform/linux/update/linux_update_installer.h"

#include <QFile>

#include "platform/linux/update/bundle_manifest.h"
#include "platform/linux/update/minisign.h"
#include "platform/linux/update/zip_extract.h"

namespace {
constexpr qint64 kMaxManifest = 16 << 20;

QString in(const QString& bundle, const QString& path) {
    return bundle + u'/' + path;
}
}  // namespace

// An archive with one hostile entry is refused whole, even when the bundle it also
// holds would verify: it was not made by the release tooling.
bool LinuxUpdateInstaller::unpack(const QString& archive, const QString& folder) {
    return extractZip(archive, folder);
}

bool LinuxUpdateInstaller::verify(const QString& bundle) {
    const std::optional<MinisignKey> key = MinisignKey::read(trustedKey_);
    const std::optional<MinisignSignature> signature =
        MinisignSignature::read(in(bundle, BundleManifest::kSignaturePath));
    if (!key || !signature) return false;
    QFile file(in(bundle, BundleManifest::kPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxManifest) return false;
    const QByteArray manifest = file.readAll();
    if (!minisignVerify(*key, manifest, *signature)) return false;
    const std::optional<QList<ManifestEntry>> listed = BundleManifest::parse(manifest);
    return listed && BundleManifest::matches(bundle, *listed);
}

std::optional<QString> LinuxUpdateInstaller::team(const QString& bundle) {
    if (const auto signature = MinisignSignature::read(in(bundle, BundleManifest::kSignaturePath)))
        return MinisignKey{signature->keyId, {}}.idText();
    return std::nullopt;
}

// Moves the installed bundle aside rather than deleting it, so that a failed copy
// puts it back and the user always keeps a program that starts.
QString LinuxUpdateInstaller::replacementScript() const {
    return QStringLiteral(R"sh(while kill -0 "$1" 2>/dev/null; do sleep 0.2; done
old="$2.zivozorid-old.$$"
if ! mv -- "$2" "$old"; then "$2/bin/zivozorid" & exit 1; fi
if cp -R -p -- "$3" "$2"; then
  "$2/bin/zivozorid" &
  rm -rf -- "$old"
else
  rm -rf -- "$2"
  mv -- "$old" "$2"
  "$2/bin/zivozorid" &
  exit 1
fi
)sh");
}
