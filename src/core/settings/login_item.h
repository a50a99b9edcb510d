#pragma once

// The program's own entry among the programs the desktop starts at login.
class LoginItem {
  public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    // Adds or removes the entry; false when that failed.
    virtual bool setEnabled(bool on) = 0;
};
