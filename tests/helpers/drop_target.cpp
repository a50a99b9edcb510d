// A window that takes drops and writes what it received to a file: the drop's
// action ("copy", "move", "link") on the first line, then the raw text/uri-list.
// While a drag of files is over it, once it has answered the dragging program, it
// makes OUTPUT.over, so that a journey lets go of the button only when the drop
// can land. A button press on it makes OUTPUT.pressed: a click that hid another
// program's window on its way must still reach this one.
// Usage: zz_drop_target OUTPUT X Y W H
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

class Target : public QWidget {
  public:
    explicit Target(QString output) : output_(std::move(output)) {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("zz-drop-target"));
        setStyleSheet(QStringLiteral("background: #808080"));
    }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        event->acceptProposedAction();
        // The answer goes out after this returns; the mark comes after it.
        QTimer::singleShot(0, this, [this] {
            QFile over(output_ + QStringLiteral(".over"));
            if (over.open(QIODevice::WriteOnly)) over.write("1");
        });
    }
    void mousePressEvent(QMouseEvent*) override {
        QFile pressed(output_ + QStringLiteral(".pressed"));
        if (pressed.open(QIODevice::WriteOnly)) pressed.write("1");
    }
    void dropEvent(QDropEvent* event) override {
        const Qt::DropAction action = event->dropAction();
        const char* name = action == Qt::CopyAction   ? "copy"
                           : action == Qt::MoveAction ? "move"
                           : action == Qt::LinkAction ? "link"
                                                      : "none";
        QSaveFile out(output_);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QByteArray(name) + '\n' +
                      event->mimeData()->data(QStringLiteral("text/uri-list")));
            out.commit();
        }
        event->acceptProposedAction();
    }

  private:
    QString output_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 6) return 2;
    Target target(QString::fromLocal8Bit(argv[1]));
    target.setGeometry(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    target.show();
    return app.exec();
}
