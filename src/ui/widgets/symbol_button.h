#pragma once

#include <QToolButton>

// A borderless button that is only its icon, centred at its icon size.
class SymbolButton : public QToolButton {
    Q_OBJECT
  public:
    enum class Look {
        // Lit faintly under the pointer and more while pressed, with room around
        // the icon for the light (the header's menu button).
        Lit,
        // Nothing behind it; a pointing hand over it, and while pressed the icon is
        // drawn in its Active mode (the recording buttons).
        Plain,
    };

    SymbolButton(const QIcon& icon, int size, Look look, QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Look look_;
};
