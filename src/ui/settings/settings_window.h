#pragma once

#include <QWidget>

// The settings window: titled, closable, sized by its content. Closing only hides
// it, so the content and its state stay for the next opening.
class SettingsWindow : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kTitle = QStringLiteral("KWB Derivi 설정");

    // Takes ownership of `content`.
    explicit SettingsWindow(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Shows the window and takes the keyboard from other programs.
    void bringToFront();

  private:
    QWidget* content_;
};
