#pragma once

#include <QString>

#include "core/settings/login_item.h"

// An XDG autostart entry, "zivozorid.desktop" in the user's autostart folder, that
// starts `program` at login. The entry is the program's own: removing it deletes it.
class XdgAutostart : public LoginItem {
  public:
    // `folder` defaults to $XDG_CONFIG_HOME/autostart.
    explicit XdgAutostart(QString program, QString folder = defaultFolder());
    static QString defaultFolder();

    bool isEnabled() const override;
    bool setEnabled(bool on) override;

    QString entryPath() const;
    // One argument as it is written in a desktop entry's Exec value.
    static QString quoteExecArgument(const QString& argument);

  private:
    QString program_;
    QString folder_;
};
