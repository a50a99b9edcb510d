#pragma once

#include "core/update/update_installer.h"

// The command-line tools an update runs; other paths let tests run fakes.
struct MacUpdateTools {
    QString ditto = QStringLiteral("/usr/bin/ditto");
    QString codesign = QStringLiteral("/usr/bin/codesign");
    QString open = QStringLiteral("/usr/bin/open");
};

// Updates of an application bundle: unpacked with ditto, checked with codesign, the
// signing team compared with the running program's.
class MacUpdateInstaller : public UpdateInstaller {
  public:
    explicit MacUpdateInstaller(MacUpdateTools tools = {}) : tools_(std::move(tools)) {}

    bool unpack(const QString& archive, const QString& folder) override;
    bool verify(const QString& bundle) override;
    std::optional<QString> team(const QString& bundle) override;
    QString replacementScript() const override;

    // The value of the first "TeamIdentifier=" line of codesign's report, none when it
    // is missing, empty or "not set".
    static std::optional<QString> teamOf(const QString& report);

  private:
    MacUpdateTools tools_;
};
