#pragma once

#include <QObject>
#include <optional>

// Tells a new press of one key from the repeats of that key held down. X sends
// each repeat as a release and a press with one timestamp, and Qt does not always
// mark the press as a repeat; a key that a tool pressed and never released
// repeats for as long as the server thinks it is down.
class KeyRepeats : public QObject {
  public:
    KeyRepeats(int key, QObject* parent = nullptr);

    // Whether the press of the key being handled now repeats one still held.
    bool isRepeat() const { return repeat_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int key_;
    std::optional<quint64> released_;
    bool repeat_ = false;
};
