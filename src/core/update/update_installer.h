#pragma once

#include <QString>
#include <optional>

// The operating system's half of installing an update: unpacking the archive,
// checking the new bundle's signature and signer, and the shell script that puts it
// in place. The first three run on a worker thread and keep no state.
class UpdateInstaller {
  public:
    virtual ~UpdateInstaller() = default;

    // Unpacks `archive` into `folder`; false when the archive is refused as a whole.
    // What it leaves there is judged afterwards.
    virtual bool unpack(const QString& archive, const QString& folder) = 0;
    // The bundle is signed as a whole, and every file in it is as it was signed.
    virtual bool verify(const QString& bundle) = 0;
    // Who signed the bundle; none when nobody did.
    virtual std::optional<QString> team(const QString& bundle) = 0;
    // A /bin/sh script that takes the program's process id, the installed bundle and
    // the new bundle as $1, $2 and $3 (and no other way), waits for the process to
    // exit, puts the new bundle in the installed one's place and starts it.
    virtual QString replacementScript() const = 0;
};
