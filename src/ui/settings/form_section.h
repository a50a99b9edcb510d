#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One group of a grouped form: an optional header, rows in a rounded box with
// separators between them, an optional footer.
class FormSection : public QWidget {
    Q_OBJECT
  public:
    explicit FormSection(const QString& header = {}, const QString& footer = {},
                         QWidget* parent = nullptr);

    // Takes ownership; rows appear in the order they are added.
    void addRow(QWidget* row);
    // A label and a control at the row's right end.
    QWidget* addRow(const QString& label, QWidget* control);
    QLabel* footer() const { return footer_; }
    // Makes the footer where there was none.
    void setFooter(const QString& text);

    // An empty label in the footer's small grey type, for rows that explain
    // themselves the same way.
    static QLabel* smallLabel(QWidget* parent);

  private:
    QWidget* box_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* footer_ = nullptr;
};
