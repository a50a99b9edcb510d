#pragma once

#include "core/update/update_installer.h"

// Updates of a portable install: a zip unpacked with libarchive, a bundle whose signed
// manifest lists every file, checked against the public key the installed program
// carries; the key's id names the signer.
class LinuxUpdateInstaller : public UpdateInstaller {
  public:
    explicit LinuxUpdateInstaller(QString trustedKey) : trustedKey_(std::move(trustedKey)) {}

    bool unpack(const QString& archive, const QString& folder) override;
    bool verify(const QString& bundle) override;
    std::optional<QString> team(const QString& bundle) override;
    QString replacementScript() const override;

  private:
    QString trustedKey_;
};
