// How many of the words on real-looking screenshots text recognition finds, and
// the CPU it spends per picture. The corpus is made here: windows of Qt widgets
// (a settings dialog, a document, a chat, a terminal), Korean and English, light
// and dark, as full-screen shots of 1920x1080 at 1x and 2880x1800 at 2x, plus two
// plain pages: large headline text, and small scattered labels.
//
//   bench_text_corpus [--only TEXT] [--missed] [--keep DIR]
//
// --only keeps the pictures whose name holds TEXT, --missed lists the words not
// found, --keep saves the pictures into DIR. A word counts as found when the
// search would find the picture by it. Prints figures; checks nothing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "core/library/shot_filter.h"
#include "core/media/decode_limit.h"
#include "core/text/text_recognizer.h"

namespace {

// Reads the CPU time of the whole process, summed over all its threads, so work the recognizer
// does on threads of its own is counted too. The difference of two readings around a call is what
// the process spent meanwhile, not only that call.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Global switches that tr2, palette, terminal, screenshot and labelsPage read at the moment they
// run. main must set both before calling a window or page maker, and `dark` must not change
// between making a window and taking its screenshot, or the window's texts and its colours would
// not match.
bool dark = false;
bool korean = false;

// Picks the Korean or English text by the current value of `korean`. The choice is fixed when the
// widget is built, so switching `korean` later does not change a window that already exists.
QString tr2(const char* ko, const char* en) {
    return QString::fromUtf8(korean ? ko : en);
}

// The size is set in pixels rather than points, so the text height in logical pixels does not
// depend on the screen's DPI. At 2x the image's device pixel ratio doubles it in real pixels.
QFont uiFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Light mode takes a style's standard palette unchanged. Dark mode starts from a default QPalette
// and sets only the roles listed, so every other role keeps its default colour.
QPalette palette() {
    if (!dark) return QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(225, 225, 225));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 44));
    p.setColor(QPalette::Text, QColor(220, 220, 220));
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(53, 132, 228));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
    return p;
}

// --- The windows ------------------------------------------------------------

std::unique_ptr<QWidget> settingsDialog() {
    // Only the first tab gets content. The two other tabs are empty pages, yet their labels are
    // drawn in the tab bar and textOf collects them as words.
    auto w = std::make_unique<QWidget>();
    auto* outer = new QVBoxLayout(w.get());
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    tabs->addTab(page, tr2("일반", "General"));
    tabs->addTab(new QWidget, tr2("단축키", "Shortcuts"));
    tabs->addTab(new QWidget, tr2("고급", "Advanced"));
    auto* column = new QVBoxLayout(page);
    auto* where = new QGroupBox(tr2("저장 위치", "Storage"));
    auto* form = new QFormLayout(where);
    form->addRow(
        tr2("스크린샷 폴더", "Screenshot folder"),
        new QLineEdit(tr2("/home/minji/사진/스크린샷", "/home/james/Pictures/Screenshots")));
    auto* format = new QComboBox;
    format->addItem(tr2("PNG 이미지", "PNG image"));
    form->addRow(tr2("파일 형식", "File format"), format);
    column->addWidget(where);
    for (const QString& text :
         {tr2("하위 폴더 포함", "Include subfolders"), tr2("로그인할 때 시작", "Start at login"),
          tr2("새 파일 알림 표시", "Show a notice for new files")}) {
        auto* box = new QCheckBox(text);
        // Checks a box when its text has an odd length. For example, "Include subfolders" (18) and
        // "Start at login" (14) stay unchecked, while "Show a notice for new files" (27) is
        // checked.
        box->setChecked(text.size() % 2);
        column->addWidget(box);
    }
    auto* look = new QGroupBox(tr2("화면 모양", "Appearance"));
    auto* radios = new QHBoxLayout(look);
    for (const QString& text :
         {tr2("밝게", "Light"), tr2("어둡게", "Dark"), tr2("시스템 따르기", "Follow system")})
        radios->addWidget(new QRadioButton(text));
    column->addWidget(look);
    auto* hint = new QLabel(
        tr2("변경 사항은 다시 시작하면 적용됩니다", "Changes take effect after a restart"));
    column->addWidget(hint);
    // Pushes the groups and the hint to the top of the page, so the empty space falls below them
    // and not between the rows.
    column->addStretch();
    outer->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(tr2("기본값 복원", "Restore defaults")));
    buttons->addStretch();
    buttons->addWidget(new QPushButton(tr2("취소", "Cancel")));
    buttons->addWidget(new QPushButton(tr2("확인", "Apply")));
    outer->addLayout(buttons);
    w->setWindowTitle(tr2("환경 설정", "Preferences"));
    // The fixed window size is what screenshot centres on the desktop.
    w->resize(620, 480);
    return w;
}

std::unique_ptr<QWidget> documentPage() {
    auto w = std::make_unique<QTextBrowser>();
    const QString body =
        korean ? QStringLiteral(
                     "<h1>분기 회의 요약</h1>"
                     "<p>이번 분기 매출은 지난 분기보다 조금 늘었습니다. 새 고객 계약이 "
                     "세 건 있었고 배송 지연 문의는 줄었습니다.</p>"
                     "<h2>다음 할 일</h2>"
                     "<ul><li>견적서 양식을 새로 만들기</li>"
                     "<li>고객센터 안내 문구 고치기</li>"
                     "<li>다음 회의는 금요일 오후</li></ul>"
                     "<p>자세한 내용은 첨부한 보고서를 참고해 주세요. 질문이 있으면 "
                     "언제든지 연락 주십시오.</p>")
               : QStringLiteral(
                     "<h1>Quarterly meeting summary</h1>"
                     "<p>Revenue this quarter grew slightly over the last one. We signed "
                     "three new customer contracts and delivery complaints went down.</p>"
                     "<h2>Next steps</h2>"
                     "<ul><li>Design a new quotation template</li>"
                     "<li>Rewrite the support desk greeting</li>"
                     "<li>Next meeting on Friday afternoon</li></ul>"
                     "<p>Please see the attached report for the details. Feel free to "
                     "reach out with any questions.</p>");
    // The default font is set before setHtml, so the HTML, which names no fonts of its own, is
    // laid out at 15 px.
    w->document()->setDefaultFont(uiFont(15));
    w->setHtml(body);
    w->setWindowTitle(tr2("회의 요약 - 문서 편집기", "Meeting summary - Text Editor"));
    w->resize(900, 640);
    return w;
}

std::unique_ptr<QWidget> chatWindow() {
    auto w = std::make_unique<QSplitter>();
    auto* rooms = new QListWidget;
    for (const QString& room : {tr2("일반", "general"), tr2("디자인", "design"),
                                tr2("개발", "development"), tr2("공지사항", "announcements")})
        rooms->addItem(room);
    // Selects the third room, so one list row is drawn with the Highlight colours, which gives
    // light text on a coloured bar.
    rooms->setCurrentRow(2);
    auto* right = new QWidget;
    auto* column = new QVBoxLayout(right);
    auto* messages = new QListWidget;
    messages->setWordWrap(true);
    messages->setAlternatingRowColors(true);
    const QStringList lines =
        korean ? QStringList{"김민지  오후 2:14", "내일 회의 자료 보내 주실 수 있나요?",
                             "박준호  오후 2:16", "네 지금 정리하고 있어요 곧 올릴게요",
                             "김민지  오후 2:17", "감사합니다 발표 순서도 같이 알려 주세요",
                             "이서연  오후 2:20", "저는 디자인 시안을 먼저 공유할게요",
                             "박준호  오후 2:31", "자료 올렸습니다 확인 부탁드려요"}
               : QStringList{"Emily Clark  2:14 PM",  "Could you send the slides for tomorrow?",
                             "Daniel Moore  2:16 PM", "Sure, I am putting them together now",
                             "Emily Clark  2:17 PM",  "Thanks, please include the speaking order",
                             "Sarah Lewis  2:20 PM",  "I will share the design drafts first",
                             "Daniel Moore  2:31 PM", "Uploaded them, please take a look"};
    // Even indexes are name-and-time header lines, drawn bold at 12 px. Odd indexes are message
    // bodies at 14 px regular.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto* item = new QListWidgetItem(lines[i]);
        item->setFont(uiFont(i % 2 ? 14 : 12, i % 2 == 0));
        messages->addItem(item);
    }
    auto* typing = new QLineEdit;
    typing->setPlaceholderText(tr2("메시지 보내기", "Write a message"));
    column->addWidget(messages);
    column->addWidget(typing);
    w->addWidget(rooms);
    w->addWidget(right);
    // The two sizes add up to the window's 800 px width.
    w->setSizes({180, 620});
    w->setWindowTitle(tr2("팀 대화", "Team chat"));
    w->resize(800, 560);
    return w;
}

std::unique_ptr<QWidget> terminal() {
    auto w = std::make_unique<QPlainTextEdit>();
    QFont mono(QStringLiteral("Noto Sans Mono CJK KR"));
    mono.setPixelSize(14);
    w->setFont(mono);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, dark ? QColor(23, 20, 33) : Qt::white);
    p.setColor(QPalette::Text, dark ? QColor(208, 207, 204) : QColor(23, 20, 33));
    w->setPalette(p);
    // textOf picks up this plain text through toPlainText, prompts and file names included.
    // wordsOf then splits it at punctuation, so "report.md" yields the two words "report" and
    // "md".
    w->setPlainText(korean ? QStringLiteral("minji@desk:~/프로젝트$ git status\n"
                                            "현재 브랜치 main\n"
                                            "커밋하도록 정하지 않은 변경 사항:\n"
                                            "        수정함:        보고서.md\n"
                                            "        수정함:        예산표.csv\n"
                                            "minji@desk:~/프로젝트$ ls\n"
                                            "회의록  사진  보고서.md  예산표.csv  설치.sh\n"
                                            "minji@desk:~/프로젝트$ ./설치.sh\n"
                                            "설치를 시작합니다\n"
                                            "패키지 목록을 읽는 중입니다 완료\n"
                                            "minji@desk:~/프로젝트$ ")
                           : QStringLiteral("james@desk:~/project$ git status\n"
                                            "On branch main\n"
                                            "Changes not staged for commit:\n"
                                            "        modified:   report.md\n"
                                            "        modified:   budget.csv\n"
                                            "james@desk:~/project$ ls\n"
                                            "minutes  photos  report.md  budget.csv  install.sh\n"
                                            "james@desk:~/project$ ./install.sh\n"
                                            "Starting the installation\n"
                                            "Reading package lists... Done\n"
                                            "james@desk:~/project$ "));
    w->setWindowTitle(tr2("터미널", "Terminal"));
    w->resize(760, 420);
    return w;
}

// A desktop of the logical size, with the window on it under a title bar.
QImage screenshot(QWidget& window, QSize logical, double scale) {
    // Applies the current palette and a 13 px font before the window is shown, so `dark` must
    // already hold the value wanted for this shot.
    window.setPalette(palette());
    window.setFont(uiFont(13));
    // Showing a widget that carries this attribute polishes it and lays it out without putting a
    // window on screen. processEvents then lets the pending layout and resize events run, so the
    // render below draws the final geometry.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QCoreApplication::processEvents();
    // The image holds physical pixels, for example 1440x900 at 2x gives 2880x1800. The device
    // pixel ratio lets all the drawing below use logical coordinates at either scale.
    QImage image((QSizeF(logical) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, logical.height());
    sky.setColorAt(0, dark ? QColor(20, 30, 60) : QColor(90, 140, 210));
    sky.setColorAt(1, dark ? QColor(40, 20, 50) : QColor(200, 220, 240));
    painter.fillRect(QRect(QPoint(), logical), sky);
    // Centres the window together with its 30 px title bar. For example, a 620x480 dialog on a
    // 1920x1080 desktop lands at x=650, y=(1080-480)/2+14=314, with the bar from y=284. The pair
    // spans 510 px, which is about (1080-510)/2 from the top.
    const QPoint at((logical.width() - window.width()) / 2,
                    (logical.height() - window.height()) / 2 + 14);
    const QRect bar(at - QPoint(0, 30), QSize(window.width(), 30));
    painter.fillRect(bar, dark ? QColor(36, 36, 38) : QColor(235, 235, 235));
    painter.setPen(dark ? QColor(230, 230, 230) : QColor(40, 40, 40));
    painter.setFont(uiFont(13, true));
    // The title is drawn here and not by the widget. It still counts as searchable because textOf
    // includes windowTitle.
    painter.drawText(bar, Qt::AlignCenter, window.windowTitle());
    window.render(&painter, at);
    painter.end();
    // Hidden once rendered, so the windows of later shots do not stack up as shown widgets.
    window.hide();
    return image;
}

// The words a user might search for: every run of letters or digits in the
// widgets' texts, of two characters or more.
QStringList wordsOf(const QString& text) {
    // Matches Unicode letters and digits only, so punctuation splits words and single characters
    // are dropped. For example, "2:14 PM" yields "14" and "PM", and "Reading package lists...
    // Done" yields four words.
    static const QRegularExpression run(QStringLiteral("[\\p{L}\\p{N}]{2,}"));
    QStringList words;
    for (auto it = run.globalMatch(text); it.hasNext();) words.push_back(it.next().captured());
    return words;
}

// Gathers every string the rendered window shows. Duplicates are kept, so a word shown twice is
// expected, and counted, twice. An empty line edit contributes its placeholder, because that is
// what is drawn. Tab texts come from the QTabWidget itself, so the tab bar's own children add
// nothing more.
QString textOf(QWidget& w) {
    QStringList parts{w.windowTitle()};
    if (auto* b = qobject_cast<QTextBrowser*>(&w)) parts.push_back(b->toPlainText());
    if (auto* e = qobject_cast<QPlainTextEdit*>(&w)) parts.push_back(e->toPlainText());
    for (QObject* o : w.findChildren<QObject*>()) {
        if (auto* l = qobject_cast<QLabel*>(o)) parts.push_back(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(o)) parts.push_back(b->text());
        if (auto* g = qobject_cast<QGroupBox*>(o)) parts.push_back(g->title());
        if (auto* e = qobject_cast<QLineEdit*>(o))
            parts.push_back(e->text().isEmpty() ? e->placeholderText() : e->text());
        if (auto* c = qobject_cast<QComboBox*>(o)) parts.push_back(c->currentText());
        if (auto* t = qobject_cast<QTabWidget*>(o))
            for (int i = 0; i < t->count(); ++i) parts.push_back(t->tabText(i));
        if (auto* l = qobject_cast<QListWidget*>(o))
            for (int i = 0; i < l->count(); ++i) parts.push_back(l->item(i)->text());
    }
    return parts.join(u' ');
}

// --- The plain pages --------------------------------------------------------

// White, one English line and one Korean line below it in 56 point type.
QImage headlinePage(double scale, QString* words) {
    // The logical size is fixed whatever the scale, so this page is 1440x900 at 1x and 2880x1800
    // at 2x. The baselines at 330 and 480 are logical pixels.
    const QSize logical(1440, 900);
    QImage image((QSizeF(logical) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPixelSize(75);  // 56 pt at 96 dpi
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString lines[] = {QStringLiteral("INVOICE 4711 paid"),
                             QStringLiteral("결제 영수증 확인")};
    painter.drawText(160, 330, lines[0]);
    painter.drawText(160, 480, lines[1]);
    *words = lines[0] + u' ' + lines[1];
    return image;
}

// Labels of 13 to 16 pixels spread over a 1x screen, as a toolbar, a sidebar and
// a status line show them.
QImage labelsPage(double scale, QString* words) {
    // Uses the same logical size rule as main's window shots, so the 2x page matches their
    // 2880x1800 image size.
    const QSize logical = scale > 1 ? QSize(1440, 900) : QSize(1920, 1080);
    QImage image((QSizeF(logical) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(dark ? QColor(32, 32, 34) : QColor(250, 250, 250));
    QPainter painter(&image);
    painter.setPen(dark ? QColor(220, 220, 220) : QColor(30, 30, 30));
    const QStringList labels = {"파일",        "편집",    "보기",     "도움말",      "File",
                                "Edit",        "View",    "Help",     "받은 편지함", "보낸 편지함",
                                "임시 보관함", "Inbox",   "Drafts",   "Archive",     "검색",
                                "새로 고침",   "Refresh", "Settings", "저장됨",      "Saved"};
    QStringList all;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // The font size cycles 13, 14, 15, 16 along the label index.
        painter.setFont(uiFont(13 + int(i % 4)));
        // Lays the 20 labels out on a grid of 5 columns and 4 rows. The multiplication runs before
        // the integer division. At 1x the columns sit at x=30, 390, 750, 1110, 1470 and the
        // baselines at y=40, 290, 540, 790. A label holding a space, such as "새로 고침", yields two
        // words.
        const int x = 30 + int(i % 5) * (logical.width() - 120) / 5;
        const int y = 40 + int(i / 5) * (logical.height() - 80) / 4;
        painter.drawText(x, y, labels[i]);
        all.push_back(labels[i]);
    }
    *words = all.join(u' ');
    return image;
}

// name doubles as the PNG file name and the printed row label. scale selects the summary group,
// and words lists every expected word, repeats included.
struct Picture {
    QString name;
    double scale;
    QImage image;
    QStringList words;
};

// A word counts as Korean if any character falls in the Unicode block of precomposed Hangul
// syllables. Digits-only words such as "14" from a Korean chat header therefore go to the English
// tally.
bool hangul(const QString& word) {
    return std::any_of(word.begin(), word.end(),
                       [](QChar c) { return c.unicode() >= 0xac00 && c.unicode() <= 0xd7a3; });
}

}  // namespace

int main(int argc, char** argv) {
    // Must run before the QApplication is built, because the platform plugin is chosen in its
    // constructor. This lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    DecodeLimit::install();
    const QStringList args = app.arguments();
    // Returns the argument after the flag. Index 0, the program name, is never taken as a flag. A
    // missing flag, or a flag given last, returns an empty string, which means no filter and no
    // kept folder.
    auto option = [&](const char* name) {
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        return i > 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    const QString only = option("--only");
    const QString keep = option("--keep");
    const bool missed = args.contains(QStringLiteral("--missed"));

    std::vector<Picture> corpus;
    using Maker = std::unique_ptr<QWidget> (*)();
    const std::pair<const char*, Maker> windows[] = {{"dialog", &settingsDialog},
                                                     {"document", &documentPage},
                                                     {"chat", &chatWindow},
                                                     {"terminal", &terminal}};
    // For each scale, builds 2 languages × 2 themes × 4 windows = 16 window shots plus 3 plain
    // pages. Without --only that makes 38 pictures in all.
    for (const double scale : {1.0, 2.0}) {
        const QSize logical = scale > 1 ? QSize(1440, 900) : QSize(1920, 1080);
        for (const bool k : {true, false})
            for (const bool d : {false, true}) {
                korean = k;
                dark = d;
                for (const auto& [name, make] : windows) {
                    // Gives ids such as "chat-ko-dark-2x"; the double 2.0 prints as "2".
                    const QString id =
                        QStringLiteral("%1-%2-%3-%4x")
                            .arg(QString::fromLatin1(name), k ? "ko" : "en", d ? "dark" : "light")
                            .arg(scale);
                    // The filter runs before the window is built, so skipped pictures cost
                    // nothing. It matches substrings, so --only labels keeps both labels pages.
                    if (!only.isEmpty() && !id.contains(only)) continue;
                    // The window is destroyed at the end of each pass. The image and word list are
                    // stored as values and taken before that.
                    const std::unique_ptr<QWidget> window = make();
                    corpus.push_back(
                        {id, scale, screenshot(*window, logical, scale), wordsOf(textOf(*window))});
                }
            }
        using Page = QImage (*)(double, QString*);
        // The two "labels" entries differ only by the dark flag, and the light/dark part keeps
        // their ids apart. Page ids carry no language, since each page holds both languages.
        const std::tuple<const char*, Page, bool> pages[] = {{"headline", &headlinePage, false},
                                                             {"labels", &labelsPage, false},
                                                             {"labels", &labelsPage, true}};
        for (const auto& [name, make, d] : pages) {
            // Set before calling the maker, because labelsPage reads `dark`. headlinePage ignores
            // it.
            dark = d;
            const QString id = QStringLiteral("%1-%2-%3x")
                                   .arg(QString::fromLatin1(name), d ? "dark" : "light")
                                   .arg(scale);
            if (!only.isEmpty() && !id.contains(only)) continue;
            QString words;
            QImage image = make(scale, &words);
            corpus.push_back({id, scale, std::move(image), wordsOf(words)});
        }
    }

    // One recognizer is opened once and reused for every picture. If it fails to open, the reason
    // is printed and the program exits with 1.
    TextRecognizer recognizer;
    QString why;
    if (!recognizer.open(&why)) {
        std::printf("recogniser cannot open: %s\n", qPrintable(why));
        return 1;
    }
    // The temporary folder is removed when main returns. With --keep the pictures go into the
    // given folder, which is created if missing, and remain there.
    QTemporaryDir tmp;
    const QString folder = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(folder);

    struct Tally {
        int found = 0, known = 0;
    };
    // By scale, then by language (true: Korean).
    std::map<double, std::map<bool, Tally>> tally;
    // QSize has no ordering of its own, so this comparator orders by width, then height. Pictures
    // with the same pixel size share one entry; the 1x headline page (1440x900) is the only
    // picture of its size.
    std::map<QSize, std::vector<double>, bool (*)(const QSize&, const QSize&)> cpuBySize(
        [](const QSize& a, const QSize& b) {
            return std::pair(a.width(), a.height()) < std::pair(b.width(), b.height());
        });
    std::printf("%-26s %-10s %8s %8s %7s\n", "picture", "size", "korean", "english", "cpu s");
    for (const Picture& picture : corpus) {
        // Each picture is saved before cpu0 is read, so the timing covers the recognizer reading
        // and decoding the PNG, but not the save.
        const QString path = folder + u'/' + picture.name + QStringLiteral(".png");
        picture.image.save(path);
        const double cpu0 = cpuSeconds();
        const TextRecognizer::Result result = recognizer.recognizeFile(path);
        const double cpu = cpuSeconds() - cpu0;
        // Brought to the composed form, so Hangul that comes back decomposed into jamo can still
        // match the composed words taken from the widgets.
        const QString found = result.text.normalized(QString::NormalizationForm_C);
        Tally ko, en;
        QStringList lost;
        for (const QString& word : picture.words) {
            Tally& t = hangul(word) ? ko : en;
            ++t.known;
            // Each word is queried alone against the whole recognized text, so one word's result
            // does not depend on the others.
            if (ShotFilter::matches(ShotFilter::query(word), QString(), found))
                ++t.found;
            else
                lost.push_back(word);
        }
        // Adds this picture's Korean and English counts into the totals for its scale. This
        // creates both language entries even when one stays at zero.
        for (const bool k : {true, false}) {
            Tally& sum = tally[picture.scale][k];
            sum.found += (k ? ko : en).found;
            sum.known += (k ? ko : en).known;
        }
        cpuBySize[picture.image.size()].push_back(cpu);
        std::printf("%-26s %4dx%-5d %3d/%-4d %3d/%-4d %7.2f\n", qPrintable(picture.name),
                    picture.image.width(), picture.image.height(), ko.found, ko.known, en.found,
                    en.known, cpu);
        // Prints the full recognized text under the missed words, so a misread can be seen next to
        // what was expected.
        if (missed && !lost.isEmpty())
            std::printf("    missed: %s\n    read:   %s\n", qPrintable(lost.join(u' ')),
                        qPrintable(found));
        // Flushed after each row, so progress appears while the slow recognition runs even when
        // output is piped.
        std::fflush(stdout);
    }
    std::printf("\nwords found, by scale and language:\n");
    for (const auto& [scale, byLanguage] : tally)
        for (const auto& [k, t] : byLanguage)
            if (t.known)
                std::printf("  %gx %-8s %4d / %-4d %5.1f %%\n", scale, k ? "Korean" : "English",
                            t.found, t.known, 100.0 * t.found / t.known);
    std::printf("CPU seconds per picture, by size:\n");
    // An entry exists only after a push_back, so every vector here is non-empty, and both the
    // mean's division and max_element's dereference are valid.
    for (const auto& [size, cpus] : cpuBySize) {
        double sum = 0;
        for (double c : cpus) sum += c;
        std::printf("  %4dx%-5d mean %.2f, max %.2f (%zu pictures)\n", size.width(), size.height(),
                    sum / double(cpus.size()), *std::max_element(cpus.begin(), cpus.end()),
                    cpus.size());
    }
    return 0;
}
