#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/settings/screenshot_prefs.h"

// The command-line tools that write the preferences; other paths let tests run fakes.
struct MacScreenshotTools {
    QString defaults = QStringLiteral("/usr/bin/defaults");
    QString killall = QStringLiteral("/usr/bin/killall");
};

// The system screenshot tool's preferences, domain "com.apple.screencapture": read
// through the platform's preferences API, written with `defaults`, after which the
// processes that cache them are ended so that they pick the change up.
class MacScreenshotPrefs : public ScreenshotPrefs {
  public:
    // The string under a key of the domain, or nothing when the key is absent or holds
    // another type. An empty function stands for a domain that cannot be opened.
    using DomainReader = std::function<std::optional<QString>(const QString& key)>;

    using Tools = MacScreenshotTools;

    // An empty `home` means the user's home directory.
    explicit MacScreenshotPrefs(DomainReader reader, QString home = {}, Tools tools = {});

    QString systemDerivishotFolder() override;
    QString systemType() override;
    void setSystemFolder(const QString& path) override;
    void setSystemType(const QString& type) override;
    bool canSteer() const override { return true; }

    // A leading "~" or "~user" becomes that home directory; anything else is returned as is.
    QString expandTilde(const QString& path) const;

  private:
    std::optional<QString> read(const QString& key) const;
    void screencapture(const QStringList& args);
    static void run(const QString& path, const QStringList& args);

    DomainReader reader_;
    QString home_;
    Tools tools_;
};
