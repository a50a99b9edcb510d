#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "core/library/shot.h"
#include "ui/grid/pinch.h"

class FileActions;
class Library;
class PreviewWindow;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class SegmentedControl;
class Selection;
class Settings;
class ShotGrid;
class ShotListModel;
class TextIndexer;
class UndoNotice;
class UserDefaults;

// The whole content of the browser panel: the header with the search field and
// the gear menu, the screenshots / recordings tabs, and the grid of the shots
// that the tab and the search text leave, or a line saying there are none.
class BrowserView : public QWidget {
    Q_OBJECT
  public:
    static constexpr qint64 kMinColumns = 1;
    static constexpr qint64 kMaxColumns = 8;
    // Hidden this long, the panel gives back what its pictures hold.
    static constexpr int kReleaseAfterMs = 30000;
    static inline const QString kVideoTabKey = QStringLiteral("videoTab");

    BrowserView(Library& lib, Settings& settings, Selection& sel, UserDefaults& d,
                std::function<void()> onSettings, std::function<void()> onRecord = {},
                QWidget* parent = nullptr);
    ~BrowserView() override;

    // The panel focuses it when shown.
    QLineEdit* searchField() const { return search_; }
    // The row with the search field and the gear.
    QWidget* header() const { return header_; }

    bool videoTab() const { return videoTab_; }
    // Switches the tab as the tab control does.
    void setVideoTab(bool on);
    // What the grid shows now (empty while the empty-state line is shown).
    const QList<Shot>& list() const { return list_; }
    // The empty-state line, or an empty text while the grid is shown.
    QString emptyText() const;
    // The active tab's stored column count.
    qint64 storedColumns() const;
    // Sets the active tab's count, held to 1...8, with the layout animated.
    void setCols(qint64 n);
    // One magnify event from any source: a touchpad pinch, Control with the wheel,
    // Control with plus or minus.
    void magnify(Pinch::Phase phase, double magnification);
    const Pinch& pinch() const { return pinch_; }
    // Lets the search match the words found in pictures too, while they are searched.
    void setTexts(const TextIndexer* texts);
    // Puts the recording controls into the header, between the search field and the gear.
    void setRecordControls(QWidget* controls);
    ShotGrid* grid() const { return grid_; }
    FileActions& fileActions() const { return *actions_; }
    // The line at the bottom offering to put back what went to the trash.
    UndoNotice* undoNotice() const { return notice_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* buildHeader();
    void wireFileActions();
    // Gives the grid the keyboard, with a cell selected to start from.
    void enterGrid();
    void togglePreview();
    // Puts back the last trash, from the keyboard or the notice.
    void undoTrash();
    void closePreview();
    // Takes Escape while the preview is up.
    bool previewKey(QEvent* event);
    // Takes Control+Z in the search field when it has no text of its own to undo.
    bool undoKey(QEvent* event);
    void refresh();
    void showColumns(bool animate);
    void applyTexts();
    void applyColors();
    void zoomStep(double magnification);
    void wheelZoom(QWheelEvent* event);

    Library& lib_;
    Settings& settings_;
    Selection& sel_;
    UserDefaults& d_;
    std::function<void()> onSettings_;
    std::function<void()> onRecord_;

    QString query_;
    Pinch pinch_;
    bool pinchMonitor_ = false;
    bool videoTab_ = false;
    bool animateColumns_ = false;
    int wheelAngle_ = 0;
    bool gridShown_ = false;
    QList<Shot> list_;
    const TextIndexer* texts_ = nullptr;

    QWidget* header_ = nullptr;
    QLineEdit* search_ = nullptr;
    QBoxLayout* recordSlot_ = nullptr;  // the recording buttons go here
    QToolButton* gear_ = nullptr;
    SegmentedControl* tabs_ = nullptr;
    QStackedWidget* content_ = nullptr;
    ShotListModel* model_ = nullptr;
    ShotGrid* grid_ = nullptr;
    QLabel* empty_ = nullptr;
    FileActions* actions_ = nullptr;
    PreviewWindow* preview_ = nullptr;
    UndoNotice* notice_ = nullptr;
};
