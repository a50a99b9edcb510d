#pragma once

#include <QString>
#include <optional>

// The facts of the program's own bundle: on Linux the folder that holds bin/zivozorid
// (or, in a build tree, the program's own folder), with share/zivozorid/info.json
// written when the program was built. Read afresh each time they are asked for.
class BundleInfo {
  public:
    // The bundle of the running program.
    static BundleInfo running();
    explicit BundleInfo(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    QString dataDir() const;
    // The "version" value if it is text, else "?".
    QString version() const;
    // The "build" value read as a decimal integer, else 0.
    qint64 build() const;
    // The bundle's file name without its extension, blanks as "-".
    QString slug() const;
    // The update server's address the program was built with.
    QString defaultBaseURL() const;
    // Installed by the system's package manager, which keeps it current.
    bool packaged() const;
    // The minisign public key file updates must be signed with.
    QString keyPath() const;

    // "+12", "-3", "42": an optional sign, then digits only, within 64 bits.
    static std::optional<qint64> parseBuild(const QString& text);

  private:
    QString path_;
};
