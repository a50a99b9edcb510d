/*
 * Paints eleven fixed mock-up screens, each by its own function in the anonymous namespace, and
 * scenes() pairs each function with a name in a fixed order. Every scene starts from blank(),
 * turns on antialiasing with prepare(), then draws hard-coded text, boxes and shapes with the
 * Canvas helpers at absolute pixel positions, mostly on a kW × kH canvas. Vertical layout is
 * usually a running y that each block advances, often by the height paragraph() returns, so
 * resizing or inserting a block moves everything below it. No scene reads input or shared state,
 * so each call redraws the same picture.
 */
#include "scenes.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "canvas.h"

using namespace Canvas;

namespace {

// The canvas width and height that every scene except phoneChat is laid out against; the
// coordinates in the scenes are written for these values, so changing them does not rescale
// anything.
constexpr int kW = 1600;
constexpr int kH = 1000;

// RGB32 has no alpha channel, so the fill colour is fully opaque background and translucent shapes
// later blend onto it.
QImage blank(int w, int h, const QColor& fill) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Must run before drawing in each scene, since a new QPainter starts without these hints and the
// Canvas helpers only turn on antialiasing locally.
void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// A row of toolbar glyphs: small rounded squares with a letter, as icon buttons read at a glance.
void glyphs(QPainter& p, QPointF at, const QStringList& letters, const QColor& ink,
            qreal size = 26) {
    // Each letter is centred in a size × size square, drawn bold at 0.6 of the square's side;
    // nothing is drawn behind it.
    for (const QString& letter : letters) {
        text(p, QRectF(at, QSizeF(size, size)), letter, sans(size * 0.6, QFont::Bold), ink,
             Qt::AlignCenter);
        // Squares are spaced size + 10 apart, so with the default of 26 the letters sit every 36
        // px.
        at.rx() += size + 10;
    }
}

// Draws a browser with three tabs, a toolbar and address field, a site header, a side menu and a
// documentation article with code blocks, a note and an on-page contents list.
QImage webPage() {
    QImage image = blank(kW, kH, Qt::white);
    QPainter p(&image);
    prepare(p);
    const QColor ink(0x20, 0x23, 0x2b), soft(0x5f, 0x63, 0x6e), accent(0x1a, 0x73, 0xe8);
    // Tabs.
    p.fillRect(0, 0, kW, 46, QColor(0xde, 0xe1, 0xe6));
    const QStringList tabs{"첫 프로젝트 만들기 · Lumen 문서", "Issue #482 · lumen/core",
                           "서울 날씨 - 주간 예보"};
    for (int i = 0; i < tabs.size(); ++i) {
        // Tabs are 254 px wide on a 262 px pitch, which leaves an 8 px gap between them.
        const QRectF tab(12 + i * 262, 8, 254, 38);
        // Only the first tab is shown as active. Its white box runs 10 px below the tab strip so
        // that the toolbar fill drawn next hides its lower rounded corners, and the tab appears
        // joined to the toolbar.
        if (i == 0) box(p, tab.adjusted(0, 0, 0, 10), 10, Qt::white);
        // An empty letter turns avatar into a plain coloured dot that stands in for each tab's
        // site icon.
        avatar(p, tab.topLeft() + QPointF(22, 19), 8,
               QList<QColor>{accent, QColor(0x24, 0x29, 0x2f), QColor(0xf2, 0x99, 0x1e)}[i], "");
        text(p, tab.adjusted(40, 0, -30, 0), tabs[i], sans(14), ink);
        text(p, tab.adjusted(0, 0, -10, 0), "×", sans(16), soft, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Toolbar and address.
    p.fillRect(0, 46, kW, 50, Qt::white);
    glyphs(p, QPointF(16, 58), {"←", "→", "↻"}, soft);
    box(p, QRectF(140, 54, 1200, 34), 17, QColor(0xf1, 0xf3, 0xf4));
    text(p, QRectF(166, 54, 1150, 34), "docs.lumen.dev/ko/guide/getting-started", sans(15), ink);
    glyphs(p, QPointF(1380, 58), {"☆", "⇩", "≡"}, soft);
    p.fillRect(0, 96, kW, 1, QColor(0xda, 0xdc, 0xe0));
    // The site's own header.
    text(p, QRectF(40, 110, 200, 44), "◆ Lumen", sans(24, QFont::Bold), accent);
    qreal x = 260;
    for (const char* link : {"가이드", "API", "예제", "블로그", "커뮤니티"}) {
        text(p, QRectF(x, 110, 100, 44), link, sans(16, QFont::Medium), soft);
        // Each link is placed at the previous one's measured width plus 36 px, so the gaps stay
        // even whatever the label lengths.
        x += QFontMetricsF(sans(16)).horizontalAdvance(link) + 36;
    }
    box(p, QRectF(1240, 114, 320, 36), 8, QColor(0xf6, 0xf7, 0xf9), QColor(0xdd, 0xe0, 0xe5));
    text(p, QRectF(1256, 114, 300, 36), "문서 검색   Ctrl K", sans(14), QColor(0x8a, 0x8f, 0x99));
    p.fillRect(0, 164, kW, 1, QColor(0xe6, 0xe8, 0xeb));
    // Side navigation.
    p.fillRect(0, 165, 290, kH, QColor(0xfa, 0xfa, 0xfb));
    qreal y = 190;
    // The number chooses how an entry is drawn: 1 is a bold section heading with 10 px extra space
    // above it, 2 is the highlighted current page, and 0 is a plain link.
    const QList<std::pair<QString, int>> nav{
        {"시작하기", 1},  {"소개", 0},      {"설치", 0},          {"첫 프로젝트 만들기", 2},
        {"폴더 구조", 0}, {"핵심 개념", 1}, {"페이지와 경로", 0}, {"데이터 불러오기", 0},
        {"스타일", 0},    {"배포", 1},      {"정적 호스팅", 0},   {"환경 변수", 0}};
    for (const auto& [label, kind] : nav) {
        if (kind == 1) {
            y += 10;
            text(p, QRectF(32, y, 240, 30), label, sans(15, QFont::Bold), ink);
        } else {
            if (kind == 2) box(p, QRectF(20, y, 252, 32), 6, QColor(0xe8, 0xf0, 0xfe));
            text(p, QRectF(44, y, 220, 32), label, sans(15), kind == 2 ? accent : soft);
        }
        // Every entry, headings included, takes 36 px after any extra heading space.
        y += 36;
    }
    // The article.
    const qreal left = 350, width = 820;
    text(p, QRectF(left, 190, width, 24), "가이드  ›  시작하기", sans(14), soft);
    text(p, QRectF(left, 226, width, 60), "첫 프로젝트 만들기", sans(40, QFont::Bold), ink);
    y = 300;
    // The running y is advanced by the height the paragraph actually used, so the heading below
    // follows however many lines the text wraps to.
    y += paragraph(p, QRectF(left, y, width, 200),
                   "이 안내서는 빈 폴더에서 시작해 첫 페이지를 띄우기까지의 과정을 따라갑니다. "
                   "10분 정도면 충분하며, Node.js 20 이상이 설치되어 있어야 합니다. 명령은 모두 "
                   "터미널에서 실행합니다.",
                   sans(17), QColor(0x3c, 0x40, 0x48), 1.6);
    y += 24;
    text(p, QRectF(left, y, width, 40), "1. 명령줄 도구 설치", sans(26, QFont::Bold), ink);
    y += 56;
    // The code block is 96 px tall, enough for two 16 px monospace lines whose tops are 18 and 52
    // px down.
    box(p, QRectF(left, y, width, 96), 10, QColor(0x1f, 0x23, 0x2b));
    runs(p, QPointF(left + 24, y + 18),
         {{"$ ", QColor(0x7f, 0x8c, 0x9d)}, {"npm install -g lumen-cli", QColor(0xe6, 0xed, 0xf3)}},
         mono(16));
    runs(p, QPointF(left + 24, y + 52),
         {{"$ ", QColor(0x7f, 0x8c, 0x9d)},
          {"lumen new ", QColor(0xe6, 0xed, 0xf3)},
          {"my-site --template blog", QColor(0x9c, 0xdc, 0xfe)}},
         mono(16));
    // 124 px is the 96 px block plus a 28 px gap.
    y += 124;
    y += paragraph(p, QRectF(left, y, width, 200),
                   "설치가 끝나면 my-site 폴더가 생깁니다. 그 안의 pages 폴더에 있는 파일 "
                   "하나하나가 사이트의 페이지가 되며, 파일 이름이 곧 주소가 됩니다.",
                   sans(17), QColor(0x3c, 0x40, 0x48), 1.6);
    y += 20;
    box(p, QRectF(left, y, width, 104), 8, QColor(0xe8, 0xf0, 0xfe));
    // A 5 px accent strip drawn over the left edge of the note's box marks it as a callout.
    p.fillRect(QRectF(left, y, 5, 104), accent);
    text(p, QRectF(left + 28, y + 14, width, 28), "도움말", sans(16, QFont::Bold), accent);
    paragraph(p, QRectF(left + 28, y + 44, width - 56, 60),
              "개발 서버는 파일을 저장할 때마다 페이지를 다시 그립니다. 브라우저를 새로 "
              "고칠 필요가 없어요.",
              sans(16), QColor(0x1d, 0x3f, 0x7a), 1.5);
    // The note's box is 104 px tall, so 136 px leaves a 32 px gap. The note paragraph's own height
    // is not used here, so it must stay within the box.
    y += 136;
    text(p, QRectF(left, y, width, 40), "2. 개발 서버 실행", sans(26, QFont::Bold), ink);
    y += 56;
    paragraph(p, QRectF(left, y, width, 200),
              "프로젝트 폴더에서 lumen dev 를 실행하고 http://localhost:4321 을 열면 "
              "방금 만든 사이트가 보입니다.",
              sans(17), QColor(0x3c, 0x40, 0x48), 1.6);
    // On this page.
    text(p, QRectF(1260, 200, 300, 24), "이 페이지에서", sans(14, QFont::Bold), ink);
    // The contents list has its own column on the right, so y is reset to a fixed top rather than
    // following the article.
    y = 236;
    for (const char* item :
         {"명령줄 도구 설치", "개발 서버 실행", "첫 페이지 고치기", "다음 단계"}) {
        text(p, QRectF(1260, y, 300, 28), item, sans(14), soft);
        y += 32;
    }
    return image;
}

// Draws a dark terminal window: a title bar, then a fixed list of lines (three shell commands with
// their output) drawn as coloured runs in a monospace font, and a block cursor after the final
// prompt.
QImage terminal() {
    QImage image = blank(kW, kH, QColor(0x1e, 0x1f, 0x29));
    QPainter p(&image);
    prepare(p);
    const QRectF body = window(p, QRectF(0, 0, kW, kH), "mina@atlas: ~/src/weather-api", true);
    const QColor fg(0xd8, 0xde, 0xe9), green(0x8a, 0xe2, 0x34), blue(0x72, 0x9f, 0xcf),
        red(0xef, 0x6b, 0x73), yellow(0xe5, 0xc0, 0x7b), grey(0x7b, 0x80, 0x8f),
        cyan(0x56, 0xb6, 0xc2);
    // The prompt's runs are reused for every command line and for the last, empty prompt, so the
    // cursor position can be measured from them.
    const QList<Run> prompt{
        {"mina@atlas", green}, {":", fg}, {"~/src/weather-api", blue}, {"$ ", fg}};
    // Builds a command line by copying the prompt and appending the command text in the default
    // colour.
    const auto command = [&](const QString& c) {
        QList<Run> line = prompt;
        line.append({c, fg});
        return line;
    };
    const QList<QList<Run>> lines{
        command("git status"),
        {{"On branch ", fg}, {"feature/hourly-forecast", cyan}},
        {{"Your branch is ahead of 'origin/feature/hourly-forecast' by 2 commits.", fg}},
        {},
        {{"Changes not staged for commit:", fg}},
        {{"        modified:   src/forecast/hourly.rs", red}},
        {{"        modified:   src/routes.rs", red}},
        {},
        command("cargo test --lib forecast"),
        {{"   Compiling", green}, {" weather-api v0.4.2 (/home/mina/src/weather-api)", fg}},
        {{"    Finished", green}, {" test [unoptimized + debuginfo] target(s) in 6.84s", fg}},
        {{"     Running", green},
         {" unittests src/lib.rs (target/debug/deps/weather_api-3f9c)", fg}},
        {},
        {{"running 6 tests", fg}},
        {{"test forecast::hourly::tests::rounds_to_the_hour ... ", fg}, {"ok", green}},
        {{"test forecast::hourly::tests::keeps_the_time_zone ... ", fg}, {"ok", green}},
        {{"test forecast::hourly::tests::fills_missing_hours ... ", fg}, {"ok", green}},
        {{"test forecast::daily::tests::min_and_max_of_a_day ... ", fg}, {"ok", green}},
        {{"test forecast::daily::tests::rain_chance_is_the_peak ... ", fg}, {"ok", green}},
        {{"test forecast::units::tests::celsius_to_fahrenheit ... ", fg}, {"ok", green}},
        {},
        {{"test result: ", fg},
         {"ok", green},
         {". 6 passed; 0 failed; 0 ignored; finished in 0.03s", fg}},
        {},
        command("ls -lh data/"),
        {{"total 18M", fg}},
        {{"-rw-r--r-- 1 mina mina 4.1M Dec 16 18:02 ", fg}, {"stations.csv", fg}},
        {{"-rw-r--r-- 1 mina mina  12M Dec 16 18:05 ", fg}, {"hourly-2026-12.parquet", fg}},
        {{"drwxr-xr-x 2 mina mina 4.0K Dec 17 08:51 ", fg}, {"cache", blue}},
        {{"-rwxr-xr-x 1 mina mina 1.9K Dec 12 10:30 ", fg}, {"refresh.sh", green}},
        {},
        command("./refresh.sh --region seoul"),
        {{"[08:52:10] ", grey}, {"fetching 24 stations", fg}},
        {{"[08:52:13] ", grey}, {"warning: ", yellow}, {"station 108 answered late (2.9s)", fg}},
        {{"[08:52:14] ", grey}, {"wrote data/cache/seoul-2026-12-17.json (212 KB)", fg}},
        prompt,
    };
    const QFont font = mono(17);
    // The 4 px added to the font's line height is the spacing between terminal lines.
    const qreal step = QFontMetricsF(font).height() + 4;
    qreal y = body.top() + 14;
    for (const auto& line : lines) {
        runs(p, QPointF(18, y), line, font);
        y += step;
    }
    // The cursor after the last prompt.
    qreal x = 18;
    // The cursor goes just after the prompt, which is the last line, so its x is the total advance
    // of the prompt runs from the 18 px left margin.
    for (const auto& run : prompt) x += QFontMetricsF(font).horizontalAdvance(run.first);
    // y has already moved one step past the last line, so subtracting the step brings the cursor
    // back onto that line; it is 2 px below the line's top and step − 6 tall.
    p.fillRect(QRectF(x, y - step + 2, 10, step - 6), fg);
    return image;
}

// Draws a team chat application: a workspace rail, a sidebar of channels and direct messages, a
// channel header, four messages (one with an attached bar chart and a reaction), and the message
// composer.
QImage chat() {
    QImage image = blank(kW, kH, Qt::white);
    QPainter p(&image);
    prepare(p);
    const QColor ink(0x1d, 0x1c, 0x1d), soft(0x61, 0x60, 0x61), rail(0x3f, 0x0e, 0x40),
        side(0x4a, 0x15, 0x4b);
    p.fillRect(0, 0, 72, kH, rail);
    // Three workspace squares on a 60 px pitch; the letter drawn next uses the rail colour so that
    // it shows on the first, white square.
    for (int i = 0; i < 3; ++i)
        box(p, QRectF(14, 20 + i * 60, 44, 44), 10,
            QList<QColor>{Qt::white, QColor(0x2e, 0xb6, 0x7d), QColor(0xec, 0xb2, 0x2e)}[i]);
    text(p, QRectF(14, 20, 44, 44), "랩", sans(20, QFont::Bold), rail, Qt::AlignCenter);
    p.fillRect(72, 0, 300, kH, side);
    text(p, QRectF(96, 18, 260, 36), "하늘랩 ▾", sans(20, QFont::Bold), Qt::white);
    qreal y = 80;
    const QColor dim(0xcf, 0xc3, 0xcf);
    text(p, QRectF(96, y, 260, 28), "채널", sans(15, QFont::Medium), dim);
    y += 34;
    const QStringList channels{"공지", "디자인-리뷰", "개발", "점심-메뉴", "랜덤"};
    for (const QString& ch : channels) {
        // The open channel is picked by comparing names, so renaming that entry in the list also
        // changes which row is highlighted.
        const bool on = ch == "디자인-리뷰";
        if (on) box(p, QRectF(84, y, 276, 32), 6, QColor(0x12, 0x64, 0xa3));
        text(p, QRectF(100, y, 250, 32), "#  " + ch, sans(16, on ? QFont::Bold : QFont::Normal),
             on ? Qt::white : dim);
        y += 36;
    }
    y += 16;
    text(p, QRectF(96, y, 260, 28), "다이렉트 메시지", sans(15, QFont::Medium), dim);
    y += 34;
    const QList<std::pair<QString, QColor>> people{{"김하늘", QColor(0xe0, 0x6c, 0x5a)},
                                                   {"이준호", QColor(0x4a, 0x90, 0xd9)},
                                                   {"Sarah Kim", QColor(0x2e, 0xb6, 0x7d)},
                                                   {"박서연", QColor(0x9b, 0x59, 0xb6)}};
    for (const auto& [name, colour] : people) {
        // Each person's avatar shows the first character of the name, so a Latin-script name shows
        // its first Latin letter.
        avatar(p, QPointF(112, y + 16), 12, colour, name.left(1));
        text(p, QRectF(134, y, 220, 32), name, sans(16), dim);
        y += 36;
    }
    // The conversation.
    p.fillRect(372, 0, kW - 372, 64, Qt::white);
    text(p, QRectF(396, 0, 600, 64), "# 디자인-리뷰", sans(20, QFont::Bold), ink);
    text(p, QRectF(1300, 0, 270, 64), "멤버 12명", sans(15), soft,
         Qt::AlignRight | Qt::AlignVCenter);
    p.fillRect(372, 64, kW - 372, 1, QColor(0xdd, 0xdd, 0xdd));
    // `picture` marks the single message that is followed by the chart card and the reaction.
    struct Message {
        QString who;
        QColor colour;
        QString time;
        QString body;
        bool picture = false;
    };
    // Each message takes its avatar colour from the matching entry in `people`, so the sidebar and
    // the conversation stay consistent.
    const QList<Message> messages{
        {"김하늘", people[0].second, "오전 9:12",
         "새 온보딩 화면 시안 올렸어요. 첫 화면에서 버튼을 하나로 줄였고, 설명 문구는 두 줄 "
         "안에 들어가게 다듬었습니다."},
        {"이준호", people[1].second, "오전 9:20",
         "좋네요! 다크 모드에서 보조 텍스트 대비가 조금 낮아 보이는데 한 번만 확인 부탁해요."},
        {"Sarah Kim", people[2].second, "오전 9:34",
         "Looks great. I ran the new flow with five people yesterday — everyone found the "
         "skip link. Numbers below:",
         true},
        {"박서연", people[3].second, "오전 9:41",
         "그럼 오늘 오후 3시 리뷰에서 최종안으로 확정할게요. 회의실은 7층 '바다'입니다."},
    };
    y = 92;
    for (const Message& m : messages) {
        avatar(p, QPointF(420, y + 22), 22, m.colour, m.who.left(1));
        text(p, QRectF(460, y, 400, 26), m.who, sans(17, QFont::Bold), ink);
        text(
            p,
            QRectF(462 + QFontMetricsF(sans(17, QFont::Bold)).horizontalAdvance(m.who), y, 200, 26),
            "  " + m.time, sans(13), soft);
        y += 30;
        // Message bodies wrap within 1060 px, and y grows by however many lines the text takes
        // before the next block.
        y += paragraph(p, QRectF(460, y, 1060, 200), m.body, sans(17), ink, 1.5);
        if (m.picture) {
            // A small chart pasted into the chat.
            const QRectF card(460, y + 8, 520, 230);
            box(p, card, 8, QColor(0xf8, 0xf8, 0xfa), QColor(0xdd, 0xdd, 0xe2));
            text(p, QRectF(card.left() + 20, card.top() + 12, 400, 30), "Task completion (n = 5)",
                 sans(15, QFont::Bold), ink);
            const QList<std::pair<QString, int>> bars{
                {"Sign up", 100}, {"Import", 80}, {"Invite", 60}, {"Skip tour", 100}};
            // Bar rows are 40 px apart, starting 56 px below the card's top.
            for (int i = 0; i < bars.size(); ++i) {
                const qreal by = card.top() + 56 + i * 40;
                text(p, QRectF(card.left() + 20, by, 110, 28), bars[i].first, sans(14), soft);
                // The bar's width is 3.2 px per percentage point, so 100 % is 320 px; the percent
                // label starts 10 px past the bar's end.
                box(p, QRectF(card.left() + 130, by + 4, 3.2 * bars[i].second, 20), 4,
                    QColor(0x2e, 0xb6, 0x7d));
                text(p, QRectF(card.left() + 140 + 3.2 * bars[i].second, by, 60, 28),
                     QString::number(bars[i].second) + "%", sans(14), ink);
            }
            // 250 px is the 230 px card plus its 8 px offset and a small gap; the reaction pill
            // then takes another 40 px.
            y += 250;
            box(p, QRectF(460, y + 4, 70, 30), 15, QColor(0xe8, 0xf5, 0xfa),
                QColor(0x1d, 0x9b, 0xd1));
            text(p, QRectF(460, y + 4, 70, 30), "♥ 3", sans(14), QColor(0x1d, 0x9b, 0xd1),
                 Qt::AlignCenter);
            y += 40;
        }
        y += 22;
    }
    // The composer is placed from the bottom edge, independent of how far the messages reach.
    box(p, QRectF(396, kH - 110, kW - 420, 86), 10, Qt::white, QColor(0xbb, 0xbb, 0xbb));
    text(p, QRectF(418, kH - 104, 800, 40), "#디자인-리뷰에 메시지 보내기", sans(16),
         QColor(0x9a, 0x9a, 0x9a));
    glyphs(p, QPointF(414, kH - 60), {"+", "B", "I", "@", "☺"}, soft, 24);
    return image;
}

// Draws a word processor: a title and menu bar, a share button, a formatting toolbar, and a white
// page holding a heading, a byline, a bulleted list, a paragraph and a three-column table.
QImage document() {
    QImage image = blank(kW, kH, QColor(0xf1, 0xf3, 0xf4));
    QPainter p(&image);
    prepare(p);
    const QColor ink(0x20, 0x21, 0x24), soft(0x5f, 0x63, 0x68);
    p.fillRect(0, 0, kW, 112, Qt::white);
    box(p, QRectF(18, 14, 36, 44), 4, QColor(0x42, 0x85, 0xf4));
    text(p, QRectF(70, 8, 600, 32), "4분기 팀 회고", sans(20), ink);
    qreal x = 70;
    for (const char* m : {"파일", "수정", "보기", "삽입", "서식", "도구", "도움말"}) {
        text(p, QRectF(x, 40, 80, 26), m, sans(15), soft);
        // Menu items follow one another by measured width plus 22 px.
        x += QFontMetricsF(sans(15)).horizontalAdvance(m) + 22;
    }
    box(p, QRectF(1420, 18, 150, 40), 20, QColor(0xc2, 0xe7, 0xff));
    text(p, QRectF(1420, 18, 150, 40), "공유", sans(16, QFont::Medium), QColor(0x00, 0x1d, 0x35),
         Qt::AlignCenter);
    box(p, QRectF(14, 72, kW - 28, 36), 18, QColor(0xed, 0xf2, 0xfa));
    glyphs(p, QPointF(30, 77), {"↶", "↷", "⎙"}, soft);
    text(p, QRectF(150, 72, 300, 36), "본문   |   Noto Serif   |   12", sans(14), ink);
    glyphs(p, QPointF(460, 77), {"B", "I", "U", "A"}, ink);
    // The page is 1200 px tall, taller than the canvas, so it runs off the bottom edge as a longer
    // page would.
    const QRectF page(390, 134, 820, 1200);
    // A dark fill 2 px lower than the page, drawn first, leaves only a thin shadow along the
    // page's bottom edge.
    p.fillRect(page.translated(0, 2), QColor(0, 0, 0, 30));
    p.fillRect(page, Qt::white);
    // The text column has 90 px margins on each side, so it is 640 px wide.
    const qreal left = page.left() + 90, width = page.width() - 180;
    qreal y = page.top() + 80;
    text(p, QRectF(left, y, width, 50), "2026년 4분기 팀 회고", serif(34, QFont::Bold), ink);
    y += 58;
    text(p, QRectF(left, y, width, 24), "작성: 김하늘  ·  12월 15일  ·  참석 8명", sans(14), soft);
    y += 50;
    text(p, QRectF(left, y, width, 34), "잘된 점", serif(22, QFont::Bold), ink);
    y += 44;
    for (const char* item : {"배포 주기를 2주에서 1주로 줄였고, 장애 없이 열두 번 배포했다.",
                             "신규 사용자 온보딩 완료율이 61%에서 78%로 올랐다.",
                             "고객 문의 응답 시간이 평균 5시간에서 2시간 이내로 줄었다."}) {
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        // The bullet is drawn 15 px below the item's top so that it lines up with the first text
        // line; the paragraph is indented 24 px past it.
        p.drawEllipse(QPointF(left + 8, y + 15), 3, 3);
        // Each bullet item advances y by its own wrapped height, so a longer item pushes the
        // following ones down.
        y += paragraph(p, QRectF(left + 24, y, width - 24, 100), item, serif(17), ink, 1.6);
    }
    y += 18;
    text(p, QRectF(left, y, width, 34), "개선할 점", serif(22, QFont::Bold), ink);
    y += 44;
    y += paragraph(p, QRectF(left, y, width, 200),
                   "디자인 검토가 개발 막바지에 몰리면서 두 번의 일정 지연이 있었다. 다음 "
                   "분기에는 시안 단계에서 개발자가 함께 검토하고, 검토 결과를 같은 문서에 "
                   "남기기로 했다.",
                   serif(17), ink, 1.6);
    y += 24;
    const QList<QStringList> rows{{"지표", "목표", "결과"},
                                  {"주간 배포", "1회", "1.2회"},
                                  {"온보딩 완료율", "75%", "78%"},
                                  {"문의 응답 시간", "3시간", "1.8시간"}};
    // The table splits the text column into three equal columns, 640 / 3 ≈ 213 px each.
    const qreal cw = width / 3;
    for (int r = 0; r < rows.size(); ++r) {
        // Only the header row gets a grey band, and its cells are drawn bold.
        if (r == 0) p.fillRect(QRectF(left, y, width, 38), QColor(0xf1, 0xf3, 0xf4));
        for (int c = 0; c < 3; ++c)
            text(p, QRectF(left + c * cw + 14, y, cw - 20, 38), rows[r][c],
                 serif(16, r == 0 ? QFont::Bold : QFont::Normal), ink);
        p.fillRect(QRectF(left, y + 38, width, 1), QColor(0xda, 0xdc, 0xe0));
        // Rows are 38 px of cell plus the 1 px rule under them.
        y += 39;
    }
    return image;
}

// Draws a code editor: an activity bar, a file tree, tabs, line-numbered source with simple syntax
// colouring, and a status bar.
QImage codeEditor() {
    QImage image = blank(kW, kH, QColor(0x1f, 0x1f, 0x1f));
    QPainter p(&image);
    prepare(p);
    const QColor fg(0xcc, 0xcc, 0xcc), kw(0xc5, 0x86, 0xc0), fn(0xdc, 0xdc, 0xaa),
        str(0xce, 0x91, 0x78), com(0x6a, 0x99, 0x55), num(0xb5, 0xce, 0xa8), type(0x4e, 0xc9, 0xb0),
        var(0x9c, 0xdc, 0xfe), dim(0x85, 0x85, 0x85);
    p.fillRect(0, 0, 54, kH, QColor(0x18, 0x18, 0x18));
    for (int i = 0; i < 5; ++i)
        box(p, QRectF(15, 18 + i * 54, 24, 24), 4,
            i == 0 ? QColor(0xd7, 0xd7, 0xd7) : QColor(0x5a, 0x5a, 0x5a));
    p.fillRect(54, 0, 280, kH, QColor(0x18, 0x18, 0x18));
    text(p, QRectF(74, 8, 240, 30), "탐색기", sans(13, QFont::Medium), dim);
    text(p, QRectF(74, 40, 240, 26), "▾ TIDE-SCHEDULER", sans(13, QFont::Bold), fg);
    qreal y = 68;
    // The number is both nesting depth and selection: 1 and 2 set the indent, and 3 marks the open
    // file, which gets a highlight band and is indented like depth 2.
    const QList<std::pair<QString, int>> files{
        {"▾ tide", 1},     {"__init__.py", 2}, {"models.py", 2},      {"scheduler.py", 3},
        {"storage.py", 2}, {"▸ tests", 1},     {"pyproject.toml", 1}, {"README.md", 1}};
    for (const auto& [name, depth] : files) {
        if (depth == 3) p.fillRect(QRectF(54, y, 280, 26), QColor(0x37, 0x37, 0x3d));
        // std::min caps the indent at depth 2, so the selected entry at 3 stays level with its
        // siblings.
        text(p, QRectF(74 + 16 * std::min(depth, 2), y, 240, 26), name, sans(14),
             depth == 3 ? Qt::white : fg);
        y += 26;
    }
    p.fillRect(334, 0, kW - 334, 40, QColor(0x18, 0x18, 0x18));
    const QStringList tabs{"scheduler.py", "models.py", "test_scheduler.py"};
    qreal x = 334;
    for (int i = 0; i < tabs.size(); ++i) {
        // Each tab is its label's measured width plus 60 px of padding, and the next tab starts
        // where this one ends.
        const qreal w = QFontMetricsF(sans(14)).horizontalAdvance(tabs[i]) + 60;
        if (i == 0) p.fillRect(QRectF(x, 0, w, 40), QColor(0x1f, 0x1f, 0x1f));
        if (i == 0) p.fillRect(QRectF(x, 0, w, 2), QColor(0x00, 0x78, 0xd4));
        text(p, QRectF(x + 18, 0, w, 40), tabs[i], sans(14), i == 0 ? Qt::white : dim);
        x += w;
    }
    const QStringList code{
        "from __future__ import annotations",
        "",
        "import heapq",
        "from dataclasses import dataclass, field",
        "from datetime import datetime, timedelta",
        "",
        "from .models import Job",
        "",
        "",
        "@dataclass(order=True)",
        "class Entry:",
        "    due: datetime",
        "    job: Job = field(compare=False)",
        "",
        "",
        "class Scheduler:",
        "    \"\"\"Runs jobs at their time, the earliest first.\"\"\"",
        "",
        "    def __init__(self, clock=datetime.now):",
        "        self._clock = clock",
        "        self._queue: list[Entry] = []",
        "",
        "    def add(self, job: Job, delay: float = 0) -> None:",
        "        due = self._clock() + timedelta(seconds=delay)",
        "        heapq.heappush(self._queue, Entry(due, job))",
        "",
        "    def run_due(self) -> int:",
        "        # Jobs added while running wait for the next call.",
        "        now, ran = self._clock(), 0",
        "        while self._queue and self._queue[0].due <= now:",
        "            entry = heapq.heappop(self._queue)",
        "            entry.job.run()",
        "            if entry.job.every:",
        "                self.add(entry.job, entry.job.every)",
        "            ran += 1",
        "        return ran",
    };
    // Words highlighted as keywords; "self" is included, so it takes the keyword colour.
    static const QSet<QString> keywords{"from",  "import", "class", "def", "return",
                                        "while", "and",    "if",    "for", "in",
                                        "None",  "True",   "False", "self"};
    // Names that always take the type colour wherever they appear, in addition to any word that
    // follows "class".
    static const QSet<QString> types{"Job",   "Entry", "Scheduler", "datetime",  "timedelta",
                                     "float", "int",   "list",      "dataclass", "field"};
    // The alternatives are tried in order, so a comment is taken before a string, and a string
    // before a word, and the last group takes any single leftover character. The six capture
    // groups are comment, string, number, word (optionally led by @), whitespace and other, and
    // only the first four choose a colour below.
    static const QRegularExpression token(
        R"((#.*$)|("""[^"]*"""|"[^"]*"|'[^']*')|(\b\d+\b)|(@?\w+)|(\s+)|(.))");
    const QFont font = mono(16);
    const qreal step = QFontMetricsF(font).height() + 5;
    y = 54;
    for (int i = 0; i < code.size(); ++i) {
        text(p, QRectF(334, y, 50, step), QString::number(i + 1), font, i == 27 ? fg : dim,
             Qt::AlignRight | Qt::AlignVCenter);
        if (i == 27) p.fillRect(QRectF(400, y, kW - 400, step), QColor(0x28, 0x28, 0x2c));
        QList<Run> line;
        // Holds the last non-blank token, so a word can be coloured by the one before it ("def"
        // makes a function name, "class" makes a type).
        QString previous;
        for (auto it = token.globalMatch(code[i]); it.hasNext();) {
            const auto m = it.next();
            const QString t = m.captured(0);
            QColor c = fg;
            // Exactly one group captures in each match, so the first non-empty group gives the
            // token's kind.
            if (m.capturedLength(1))
                c = com;
            else if (m.capturedLength(2))
                c = str;
            else if (m.capturedLength(3))
                c = num;
            else if (m.capturedLength(4)) {
                // For words, the first matching rule wins: a leading @ (a decorator), then a
                // keyword, then a known type or a name after "class", then a name after "def" or
                // one directly followed by "(", and anything else is a variable. In
                // "heapq.heappush(", "heapq" is a variable and "heappush" a function.
                if (t.startsWith('@'))
                    c = fn;
                else if (keywords.contains(t))
                    c = kw;
                else if (types.contains(t) || previous == "class")
                    c = type;
                else if (previous == "def" || code[i].mid(m.capturedEnd(), 1) == "(")
                    c = fn;
                else
                    c = var;
            }
            // Whitespace tokens are still drawn but do not replace `previous`, so "def  add" with
            // two spaces still colours "add" as a function.
            if (!t.trimmed().isEmpty()) previous = t;
            line.append({t, c});
        }
        // Code starts at x = 410, to the right of the 50 px line-number column that begins at 334;
        // the 2 px shift centres the text in its taller line slot.
        runs(p, QPointF(410, y + 2), line, font);
        y += step;
    }
    p.fillRect(0, kH - 26, kW, 26, QColor(0x00, 0x7a, 0xcc));
    text(p, QRectF(12, kH - 26, 700, 26), "⎇ main   ✓ 0  ⚠ 0", sans(13), Qt::white);
    text(p, QRectF(kW - 620, kH - 26, 600, 26), "줄 28, 열 41   공백: 4   UTF-8   LF   Python 3.11",
         sans(13), Qt::white, Qt::AlignRight | Qt::AlignVCenter);
    return image;
}

// Draws a sales dashboard: a navigation sidebar, a date range picker, four summary cards, a
// monthly bar chart, a ring chart of shares with a legend, and a table of top items.
QImage dashboard() {
    QImage image = blank(kW, kH, QColor(0xf4, 0xf5, 0xf8));
    QPainter p(&image);
    prepare(p);
    const QColor ink(0x1b, 0x1f, 0x3b), soft(0x6b, 0x72, 0x80), accent(0x4f, 0x46, 0xe5),
        up(0x05, 0x96, 0x69);
    p.fillRect(0, 0, 230, kH, QColor(0x1e, 0x1b, 0x4b));
    text(p, QRectF(28, 24, 200, 36), "● Northwind", sans(20, QFont::Bold), Qt::white);
    qreal y = 96;
    for (const char* item : {"개요", "매출", "고객", "상품", "주문", "보고서", "설정"}) {
        // The highlighted entry is chosen by matching its label text.
        if (QString(item) == "매출")
            box(p, QRectF(14, y - 4, 202, 40), 8, QColor(0x37, 0x30, 0xa3));
        text(p, QRectF(36, y - 4, 180, 40), item, sans(16), QColor(0xe0, 0xe7, 0xff));
        y += 48;
    }
    text(p, QRectF(270, 26, 600, 44), "매출 현황", sans(30, QFont::Bold), ink);
    box(p, QRectF(1290, 30, 270, 40), 8, Qt::white, QColor(0xd1, 0xd5, 0xdb));
    text(p, QRectF(1306, 30, 250, 40), "2026년 1월 – 12월  ▾", sans(15), ink);
    const QList<QStringList> kpis{{"이번 달 매출", "₩48,210,000", "▲ 12.4%"},
                                  {"신규 고객", "1,284", "▲ 8.1%"},
                                  {"전환율", "3.8%", "▲ 0.4%p"},
                                  {"평균 주문 금액", "₩37,500", "▼ 1.2%"}};
    for (int i = 0; i < 4; ++i) {
        const QRectF card(270 + i * 325, 96, 305, 130);
        box(p, card, 12, Qt::white, QColor(0xe5, 0xe7, 0xeb));
        text(p, card.adjusted(22, 18, 0, -80), kpis[i][0], sans(15), soft);
        text(p, card.adjusted(22, 48, 0, -36), kpis[i][1], sans(30, QFont::Bold), ink);
        // Only the fourth card's change line is red, chosen by index rather than by the "▼" in its
        // text.
        text(p, card.adjusted(22, 94, 0, -8), kpis[i][2] + "  지난달 대비", sans(14),
             i == 3 ? QColor(0xdc, 0x26, 0x26) : up);
    }
    // Monthly bars.
    const QRectF chart(270, 250, 850, 420);
    box(p, chart, 12, Qt::white, QColor(0xe5, 0xe7, 0xeb));
    text(p, QRectF(chart.left() + 24, chart.top() + 18, 400, 30), "월별 매출 (백만 원)",
         sans(17, QFont::Bold), ink);
    const QList<int> sales{28, 31, 29, 35, 38, 36, 41, 39, 44, 43, 46, 48};
    // Bars stand on `base` and the chart's top value sits at `top`, which here is 290 px higher.
    const qreal base = chart.bottom() - 50, top = chart.top() + 80;
    for (int g = 0; g <= 4; ++g) {
        // Five gridlines split that height into quarters labelled 0, 15, 30, 45 and 60, the same
        // 0–60 range the bars are scaled to.
        const qreal gy = base - (base - top) * g / 4;
        p.fillRect(QRectF(chart.left() + 60, gy, chart.width() - 90, 1), QColor(0xee, 0xef, 0xf2));
        text(p, QRectF(chart.left() + 10, gy - 12, 40, 24), QString::number(g * 15), sans(12), soft,
             Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < sales.size(); ++i) {
        const qreal bx = chart.left() + 80 + i * 62;
        // A value's bar height is its share of 60; for 48 that is 290 × 48 / 60 = 232 px.
        const qreal h = (base - top) * sales[i] / 60.0;
        // Bars are 38 px wide on a 62 px pitch, and the twelfth, last bar gets the accent colour.
        box(p, QRectF(bx, base - h, 38, h), 5, i == 11 ? accent : QColor(0xc7, 0xd2, 0xfe));
        text(p, QRectF(bx - 10, base + 8, 58, 24), QString::number(i + 1) + "월", sans(12), soft,
             Qt::AlignCenter);
    }
    // Channels, as a ring.
    const QRectF ring(1140, 250, 420, 420);
    box(p, ring, 12, Qt::white, QColor(0xe5, 0xe7, 0xeb));
    text(p, QRectF(ring.left() + 24, ring.top() + 18, 300, 30), "유입 경로", sans(17, QFont::Bold),
         ink);
    const QList<std::tuple<QString, int, QColor>> parts{{"검색", 42, accent},
                                                        {"소셜", 27, QColor(0x06, 0xb6, 0xd4)},
                                                        {"직접", 19, QColor(0xf5, 0x9e, 0x0b)},
                                                        {"제휴", 12, QColor(0xec, 0x48, 0x99)}};
    const QRectF arc(ring.left() + 110, ring.top() + 70, 200, 200);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so 90 ×
    // 16 starts at twelve o'clock.
    int start = 90 * 16;
    for (const auto& [label, share, colour] : parts) {
        p.setPen(QPen(colour, 34, Qt::SolidLine, Qt::FlatCap));
        // The negative span draws each segment clockwise; a share of 42 spans 42 × 360 × 16 / 100
        // = 2419 sixteenths in integer arithmetic, and `start` moves on by the same amount so the
        // next segment begins where this one ended.
        p.drawArc(arc, start, -share * 360 * 16 / 100);
        start -= share * 360 * 16 / 100;
    }
    y = ring.top() + 300;
    for (const auto& [label, share, colour] : parts) {
        box(p, QRectF(ring.left() + 60, y + 7, 14, 14), 3, colour);
        text(p, QRectF(ring.left() + 86, y, 200, 28), label, sans(15), ink);
        text(p, QRectF(ring.left() + 200, y, 150, 28), QString::number(share) + "%", sans(15), soft,
             Qt::AlignRight | Qt::AlignVCenter);
        y += 28;
    }
    // Top products.
    const QRectF table(270, 694, 1290, 280);
    box(p, table, 12, Qt::white, QColor(0xe5, 0xe7, 0xeb));
    text(p, QRectF(table.left() + 24, table.top() + 16, 400, 30), "많이 팔린 상품",
         sans(17, QFont::Bold), ink);
    const QList<QStringList> rows{{"상품", "카테고리", "판매량", "매출"},
                                  {"무선 이어폰 프로", "오디오", "2,310", "₩9,240,000"},
                                  {"접이식 노트북 거치대", "사무용품", "1,874", "₩4,310,200"},
                                  {"USB-C 허브 8in1", "주변기기", "1,502", "₩3,755,000"},
                                  {"기계식 키보드 저소음", "주변기기", "968", "₩3,388,000"}};
    // Column x offsets measured from the table's inner left edge.
    const QList<qreal> cols{0, 520, 820, 1040};
    y = table.top() + 60;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 4; ++c)
            text(p, QRectF(table.left() + 24 + cols[c], y, 240, 38), rows[r][c],
                 sans(15, r == 0 ? QFont::Medium : QFont::Normal), r == 0 ? soft : ink);
        p.fillRect(QRectF(table.left() + 24, y + 40, table.width() - 48, 1),
                   QColor(0xf0, 0xf1, 0xf4));
        y += 42;
    }
    return image;
}

// Draws a mail client: a folder sidebar, a search field, a list of eight messages and a reading
// pane with the selected message's text and a file attachment.
QImage mail() {
    QImage image = blank(kW, kH, Qt::white);
    QPainter p(&image);
    prepare(p);
    const QColor ink(0x20, 0x21, 0x24), soft(0x5f, 0x63, 0x68), accent(0x0b, 0x57, 0xd0);
    p.fillRect(0, 0, 250, kH, QColor(0xf6, 0xf8, 0xfc));
    box(p, QRectF(18, 20, 150, 54), 16, QColor(0xc2, 0xe7, 0xff));
    text(p, QRectF(18, 20, 150, 54), "✎  편지 쓰기", sans(16, QFont::Medium),
         QColor(0x00, 0x1d, 0x35), Qt::AlignCenter);
    qreal y = 100;
    const QList<std::pair<QString, QString>> folders{
        {"받은편지함", "12"}, {"별표", ""}, {"보낸편지함", ""}, {"임시보관함", "2"}, {"스팸", ""}};
    for (const auto& [f, n] : folders) {
        // The current folder is chosen by name, and the same comparison makes its label bold; an
        // empty count string draws nothing.
        if (f == "받은편지함") box(p, QRectF(8, y, 230, 36), 18, QColor(0xd3, 0xe3, 0xfd));
        text(p, QRectF(40, y, 150, 36), f,
             sans(15, f == "받은편지함" ? QFont::Bold : QFont::Normal), ink);
        text(p, QRectF(150, y, 70, 36), n, sans(14, QFont::Bold), ink,
             Qt::AlignRight | Qt::AlignVCenter);
        y += 40;
    }
    box(p, QRectF(270, 16, 700, 46), 23, QColor(0xe9, 0xee, 0xf6));
    text(p, QRectF(300, 16, 600, 46), "메일 검색", sans(16), soft);
    struct Mail {
        QString from, subject, snippet, time;
        bool unread;
    };
    const QList<Mail> mails{
        {"한빛항공", "[예약 확정] 12월 23일 김포 → 제주", "탑승권은 출발 24시간 전부터 앱에서…",
         "오전 9:40", true},
        {"GitHub", "[lumen/core] PR #482 리뷰 요청", "junho-lee 님이 리뷰를 요청했습니다…",
         "오전 9:02", true},
        {"박서연", "Re: 3시 디자인 리뷰 자료", "최종안 첨부합니다. 온보딩 흐름은…", "오전 8:47",
         true},
        {"서울도서관", "희망 도서가 도착했습니다", "신청하신 『작은 것들의 디자인』이…", "어제",
         false},
        {"Northwind 청구", "12월 청구서 (₩128,000)", "결제 예정일은 12월 25일입니다…", "어제",
         false},
        {"이준호", "주말 등산 갈 사람?", "토요일 아침 8시에 북한산 입구에서…", "12월 15일", false},
        {"Figma", "김하늘 님이 파일을 공유했습니다", "온보딩 v3 – 편집 권한", "12월 15일", false},
        {"관리사무소", "12월 정기 소독 안내", "12월 19일(금) 오전 10시부터…", "12월 14일", false},
    };
    y = 80;
    for (const Mail& m : mails) {
        const QFont weight = sans(15, m.unread ? QFont::Bold : QFont::Normal);
        // Read messages get a pale band; the message shown in the reading pane is matched by
        // sender and then painted over with a stronger selection colour.
        if (!m.unread) p.fillRect(QRectF(260, y, 520, 96), QColor(0xf2, 0xf6, 0xfc));
        if (m.from == "박서연") p.fillRect(QRectF(260, y, 520, 96), QColor(0xc2, 0xdb, 0xff));
        text(p, QRectF(284, y + 10, 300, 26), m.from, weight, ink);
        text(p, QRectF(560, y + 10, 200, 26), m.time, sans(13), soft,
             Qt::AlignRight | Qt::AlignVCenter);
        text(p, QRectF(284, y + 36, 480, 26), m.subject, weight, ink);
        text(p, QRectF(284, y + 62, 480, 24), m.snippet, sans(14), soft);
        p.fillRect(QRectF(260, y + 96, 520, 1), QColor(0xe0, 0xe3, 0xe8));
        // Each row is 96 px plus a 1 px divider.
        y += 97;
    }
    // Reading pane.
    const qreal left = 830, width = 720;
    text(p, QRectF(left, 90, width, 44), "Re: 3시 디자인 리뷰 자료", sans(26), ink);
    avatar(p, QPointF(left + 24, 176), 22, QColor(0x9b, 0x59, 0xb6), "박");
    text(p, QRectF(left + 60, 150, 500, 26), "박서연 <seoyeon@haneul.dev>", sans(15, QFont::Bold),
         ink);
    text(p, QRectF(left + 60, 176, 500, 24), "받는 사람: 디자인팀", sans(13), soft);
    text(p, QRectF(left + 400, 150, 320, 26), "오전 8:47 (1시간 전)", sans(13), soft,
         Qt::AlignRight | Qt::AlignVCenter);
    y = 230;
    for (const char* para :
         {"안녕하세요, 여러분.",
          "오늘 오후 3시 리뷰에 쓸 최종안을 첨부합니다. 지난주 의견을 반영해 "
          "온보딩 첫 화면의 버튼을 하나로 줄였고, 설명 문구는 두 줄을 넘지 않도록 "
          "정리했습니다.",
          "Sarah가 진행한 사용성 테스트 결과도 마지막 장에 넣었습니다. 회의 전에 한 번씩 훑어봐 "
          "주시면 시간이 절약될 것 같아요.",
          "감사합니다.\n박서연 드림"}) {
        // Paragraphs stack at their wrapped height plus 14 px; the "\n" in the last one breaks the
        // line through QTextLayout, so the sign-off sits on its own line.
        y += paragraph(p, QRectF(left, y, width, 300), para, sans(16), ink, 1.6) + 14;
    }
    // The attachment card is placed from wherever the last paragraph ended.
    box(p, QRectF(left, y + 10, 300, 64), 8, QColor(0xf8, 0xf9, 0xfa), QColor(0xda, 0xdc, 0xe0));
    box(p, QRectF(left + 14, y + 24, 36, 36), 4, QColor(0xea, 0x43, 0x35));
    text(p, QRectF(left + 14, y + 24, 36, 36), "PDF", sans(11, QFont::Bold), Qt::white,
         Qt::AlignCenter);
    text(p, QRectF(left + 62, y + 12, 230, 30), "온보딩_최종안_v3.pdf", sans(14, QFont::Medium),
         ink);
    text(p, QRectF(left + 62, y + 40, 230, 24), "2.4 MB", sans(12), soft);
    return image;
}

// Draws a month view: header controls, weekday names, a 5 × 7 grid of day cells with the
// neighbouring months' days greyed out, a circle marking the current day, and coloured event
// chips.
QImage calendar() {
    QImage image = blank(kW, kH, Qt::white);
    QPainter p(&image);
    prepare(p);
    const QColor ink(0x1f, 0x1f, 0x1f), soft(0x70, 0x75, 0x7a), line(0xe0, 0xe0, 0xe0);
    text(p, QRectF(30, 20, 400, 50), "2026년 12월", sans(28, QFont::Medium), ink);
    box(p, QRectF(440, 26, 80, 38), 19, Qt::white, QColor(0xc4, 0xc7, 0xc5));
    text(p, QRectF(440, 26, 80, 38), "오늘", sans(15), ink, Qt::AlignCenter);
    glyphs(p, QPointF(540, 32), {"‹", "›"}, soft);
    box(p, QRectF(1440, 26, 130, 38), 19, Qt::white, QColor(0xc4, 0xc7, 0xc5));
    text(p, QRectF(1440, 26, 130, 38), "월  ▾", sans(15), ink, Qt::AlignCenter);
    const QStringList days{"일", "월", "화", "수", "목", "금", "토"};
    // Cells split the width minus 40 px into seven columns and the height below the header into
    // five rows.
    const qreal top = 90, cw = (kW - 40) / 7.0, ch = (kH - top - 40) / 5.0;
    for (int d = 0; d < 7; ++d)
        text(p, QRectF(20 + d * cw, top, cw, 30), days[d], sans(13, QFont::Medium),
             d == 0 ? QColor(0xd9, 0x30, 0x25) : soft, Qt::AlignCenter);
    struct Event {
        int day;
        QString label;
        QColor colour;
    };
    const QList<Event> events{{1, "분기 계획", QColor(0x03, 0x9b, 0xe5)},
                              {3, "치과 10:30", QColor(0x33, 0xb6, 0x79)},
                              {5, "이준호 생일", QColor(0xf4, 0x51, 0x1e)},
                              {8, "주간 회의", QColor(0x03, 0x9b, 0xe5)},
                              {10, "온보딩 리뷰", QColor(0x8e, 0x24, 0xaa)},
                              {12, "북한산 등산", QColor(0x33, 0xb6, 0x79)},
                              {15, "주간 회의", QColor(0x03, 0x9b, 0xe5)},
                              {15, "팀 회고", QColor(0x8e, 0x24, 0xaa)},
                              {17, "디자인 리뷰 15:00", QColor(0x8e, 0x24, 0xaa)},
                              {19, "소독 10:00", QColor(0x61, 0x61, 0x61)},
                              {22, "주간 회의", QColor(0x03, 0x9b, 0xe5)},
                              {23, "제주 ✈ 08:10", QColor(0xf6, 0xbf, 0x26)},
                              {24, "제주", QColor(0xf6, 0xbf, 0x26)},
                              {25, "성탄절", QColor(0xd9, 0x30, 0x25)},
                              {29, "주간 회의", QColor(0x03, 0x9b, 0xe5)},
                              {31, "송년회 19:00", QColor(0xf4, 0x51, 0x1e)}};
    // December 2026 starts on a Tuesday.
    for (int cell = 0; cell < 35; ++cell) {
        // Cell 0 holds day −1, so the month's day 1 falls in cell 2, the third column.
        const int day = cell - 1;
        const QRectF r(20 + (cell % 7) * cw, top + 34 + (cell / 7) * ch, cw, ch);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), line);
        p.fillRect(QRectF(r.left(), r.top(), 1, r.height()), line);
        const bool other = day < 1 || day > 31;
        // Days outside 1–31 are relabelled as neighbouring months' days: −1 and 0 show 29 and 30,
        // and 32 and 33 show 1 and 2.
        const int shown = day < 1 ? 30 + day : day > 31 ? day - 31 : day;
        // Day 17 is drawn as a filled circle with its number instead of plain text, marking the
        // current day.
        if (day == 17) {
            avatar(p, QPointF(r.center().x(), r.top() + 22), 15, QColor(0x0b, 0x57, 0xd0), "17");
        } else {
            text(p, QRectF(r.left(), r.top() + 6, r.width(), 32), QString::number(shown), sans(14),
                 other ? QColor(0xb0, 0xb0, 0xb0) : ink, Qt::AlignCenter);
        }
        qreal ey = r.top() + 42;
        for (const Event& e : events) {
            // Events are matched by day number, and days outside the month never show chips;
            // several events on one day stack 28 px apart, as day 15 does.
            if (e.day != day || other) continue;
            box(p, QRectF(r.left() + 6, ey, r.width() - 12, 24), 4, e.colour);
            text(p, QRectF(r.left() + 12, ey, r.width() - 20, 24), e.label, sans(13), Qt::white);
            ey += 28;
        }
    }
    return image;
}

// Draws a phone messaging screen on its own 590 × 1280 canvas: a status bar, the contact's avatar
// and name, a date line, bubbles from both sides, a read mark, the input field and the home
// indicator.
QImage phoneChat() {
    QImage image = blank(590, 1280, QColor(0x0b, 0x0b, 0x0d));
    QPainter p(&image);
    prepare(p);
    const QColor fg(0xf2, 0xf2, 0xf7), soft(0x8e, 0x8e, 0x93), mine(0x0a, 0x84, 0xff),
        theirs(0x26, 0x26, 0x29);
    text(p, QRectF(40, 14, 200, 40), "9:41", sans(20, QFont::Bold), fg);
    text(p, QRectF(380, 14, 170, 40), "▂▄▆ 5G ▮▮▮", sans(16), fg,
         Qt::AlignRight | Qt::AlignVCenter);
    avatar(p, QPointF(295, 110), 34, QColor(0xe0, 0x6c, 0x5a), "지");
    text(p, QRectF(0, 150, 590, 30), "지우 ›", sans(17, QFont::Medium), fg, Qt::AlignCenter);
    p.fillRect(0, 196, 590, 1, QColor(0x2c, 0x2c, 0x2e));
    text(p, QRectF(0, 214, 590, 24), "오늘 오전 8:03", sans(14), soft, Qt::AlignCenter);
    const QList<std::pair<bool, QString>> bubbles{
        {false, "일어났어? 오늘 몇 시에 출발해?"},
        {true, "응! 9시 반쯤 나갈게"},
        {true, "혹시 가는 길에 빵 사 갈까?"},
        {false, "좋아! 크루아상 두 개만"},
        {false, "그리고 우산 꼭 챙겨, 오후에 비 온대"},
        {true, "알겠어 고마워 ☔"},
        {false, "도착하면 연락해~"},
    };
    qreal y = 256;
    const QFont font = sans(19);
    for (const auto& [isMine, s] : bubbles) {
        // A bubble is its text width plus 36 px of padding, capped at 380 px; text wider than that
        // is clipped, since bubbles hold a single line.
        const qreal w = std::min(380.0, QFontMetricsF(font).horizontalAdvance(s) + 36);
        // Own messages are right-aligned 24 px from the edge, so a 200 px bubble starts at 590 −
        // 24 − 200 = 366; the other side's start at 24.
        const QRectF b(isMine ? 590 - 24 - w : 24, y, w, 50);
        box(p, b, 22, isMine ? mine : theirs);
        text(p, b.adjusted(18, 0, -10, 0), s, font, Qt::white);
        y += 60;
    }
    // The read mark goes under the last bubble, right-aligned with the 24 px margin that own
    // bubbles use.
    text(p, QRectF(0, y, 566, 24), "읽음", sans(13), soft, Qt::AlignRight | Qt::AlignVCenter);
    box(p, QRectF(24, 1180, 542, 50), 25, QColor(0x0b, 0x0b, 0x0d), QColor(0x3a, 0x3a, 0x3c));
    text(p, QRectF(48, 1180, 400, 50), "메시지", sans(18), soft);
    box(p, QRectF(215, 1256, 160, 6), 3, fg);
    return image;
}

// A lake between mountains at dusk, drawn as layers.
void landscape(QPainter& p, const QRectF& r) {
    // The sky gradient sets no colour past 0.62, so the bottom part keeps the last colour; the
    // lake is drawn over it later anyway.
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x2b, 0x3a, 0x67));
    sky.setColorAt(0.45, QColor(0xf0, 0x9a, 0x6b));
    sky.setColorAt(0.62, QColor(0xfb, 0xd1, 0x8a));
    p.fillRect(r, sky);
    QRadialGradient sun(r.left() + r.width() * 0.62, r.top() + r.height() * 0.55,
                        r.height() * 0.25);
    sun.setColorAt(0, QColor(255, 244, 214, 255));
    sun.setColorAt(0.12, QColor(255, 236, 190, 230));
    sun.setColorAt(1, QColor(255, 200, 140, 0));
    p.fillRect(r, sun);
    // Each pair is a ridge's colour and its base height as a fraction of `r`; ridges are filled
    // back to front, so the lower, darker ones cover the ones behind them.
    const QList<std::pair<QColor, qreal>> ranges{{QColor(0x6b, 0x5b, 0x8a), 0.50},
                                                 {QColor(0x4a, 0x3f, 0x6b), 0.56},
                                                 {QColor(0x2c, 0x27, 0x47), 0.62}};
    for (int k = 0; k < ranges.size(); ++k) {
        QPainterPath path(QPointF(r.left(), r.bottom()));
        for (int i = 0; i <= 80; ++i) {
            const qreal t = i / 80.0;
            // The sum of three sines, which offsets the ridge by at most 0.13 of the height;
            // adding k to the phases gives each ridge a different outline.
            const qreal h = std::sin(t * 9 + k * 2.1) * 0.05 + std::sin(t * 23 + k) * 0.02 +
                            std::sin(t * 3.3 + k * 4) * 0.06;
            path.lineTo(r.left() + t * r.width(), r.top() + r.height() * (ranges[k].second - h));
        }
        path.lineTo(r.right(), r.bottom());
        p.fillPath(path, ranges[k].first);
    }
    // The lake fills the bottom 32 % of `r` and covers the ridges' lower edges.
    const QRectF lake(r.left(), r.top() + r.height() * 0.68, r.width(), r.height() * 0.32);
    QLinearGradient water(lake.topLeft(), lake.bottomLeft());
    water.setColorAt(0, QColor(0xe8, 0xa0, 0x78));
    water.setColorAt(1, QColor(0x2b, 0x2f, 0x55));
    p.fillRect(lake, water);
    // Fourteen reflection streaks 10 px apart, each narrower and fainter than the last: the width
    // shrinks by 0.018 of `r` per step and alpha by 7, so the last one is about 0.106 wide at
    // alpha 29.
    for (int i = 0; i < 14; ++i)
        p.fillRect(QRectF(r.left() + r.width() * (0.45 + 0.02 * std::sin(i * 1.7)),
                          lake.top() + 8 + i * 10, r.width() * (0.34 - i * 0.018), 2),
                   QColor(255, 230, 190, 120 - i * 7));
}

// Draws a photo viewer: a dark window with the landscape as the main picture, a strip of nine
// landscape thumbnails with one selected, and a line of file details.
QImage photoViewer() {
    QImage image = blank(kW, kH, QColor(0x24, 0x24, 0x24));
    QPainter p(&image);
    prepare(p);
    const QRectF body = window(p, QRectF(0, 0, kW, kH), "IMG_2041.jpg — 사진", true);
    // The picture is 1260 × 708 and is drawn 40 px below the title bar.
    landscape(p, QRectF(170, body.top() + 40, 1260, 708));
    p.fillRect(0, kH - 150, kW, 150, QColor(0x1a, 0x1a, 0x1a));
    for (int i = 0; i < 9; ++i) {
        const QRectF thumb(250 + i * 124, kH - 128, 112, 74);
        // The thumbnails reuse the same landscape drawing at thumbnail size, since it is laid out
        // in fractions of the rectangle it is given.
        landscape(p, thumb);
        if (i == 4) {
            p.setPen(QPen(QColor(0x35, 0x84, 0xe4), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(thumb.adjusted(-2, -2, 2, 2));
        } else {
            // Unselected thumbnails are dimmed by a black overlay whose alpha varies with the
            // index through (i·5) mod 7; for i = 1 that is 5, giving alpha 100.
            p.fillRect(thumb, QColor(0, 0, 0, 40 + 12 * ((i * 5) % 7)));
        }
    }
    text(p, QRectF(250, kH - 46, 1100, 36), "2026년 11월 2일 오후 5:12  ·  4032 × 2268  ·  3.1 MB",
         sans(14), QColor(0xb0, 0xb0, 0xb0), Qt::AlignCenter);
    return image;
}

// Draws a spreadsheet: a title and menu bar, a formula bar, lettered column headers, 22 numbered
// rows with the table data in the first 14, a selection outline around the total, and sheet tabs.
QImage spreadsheet() {
    QImage image = blank(kW, kH, Qt::white);
    QPainter p(&image);
    prepare(p);
    const QColor ink(0x20, 0x21, 0x24), soft(0x5f, 0x63, 0x68), grid(0xe2, 0xe3, 0xe3),
        head(0xf8, 0xf9, 0xfa), green(0x18, 0x80, 0x38);
    box(p, QRectF(18, 14, 34, 44), 4, green);
    text(p, QRectF(66, 8, 600, 32), "2026 가계부", sans(20), ink);
    qreal x = 66;
    for (const char* m : {"파일", "수정", "보기", "삽입", "서식", "데이터", "도구"}) {
        text(p, QRectF(x, 40, 80, 26), m, sans(15), soft);
        x += QFontMetricsF(sans(15)).horizontalAdvance(m) + 22;
    }
    p.fillRect(0, 76, kW, 40, QColor(0xf9, 0xfb, 0xfd));
    text(p, QRectF(20, 76, 60, 40), "E14", sans(14), ink);
    text(p, QRectF(100, 76, 800, 40), "fx   =SUM(E2:E13)", mono(15), ink);
    const QStringList cols{"A", "B", "C", "D", "E", "F"};
    // Each entry is the pixel width of the column with the same index in `cols`; the two lists
    // must stay the same length.
    const QList<qreal> widths{120, 260, 180, 160, 180, 560};
    const QList<QStringList> rows{
        {"날짜", "항목", "분류", "결제", "금액", "메모"},
        {"12/01", "월세", "주거", "계좌이체", "650,000", ""},
        {"12/02", "교통카드 충전", "교통", "체크카드", "50,000", ""},
        {"12/03", "장보기", "식비", "체크카드", "83,400", "동네 마트"},
        {"12/05", "휴대폰 요금", "통신", "자동이체", "49,500", ""},
        {"12/06", "점심", "식비", "체크카드", "12,000", "팀 점심"},
        {"12/08", "헬스장", "건강", "신용카드", "70,000", "3개월 중 두 번째"},
        {"12/10", "책 두 권", "문화", "신용카드", "36,800", ""},
        {"12/12", "등산화", "취미", "신용카드", "129,000", "겨울용"},
        {"12/14", "관리비", "주거", "자동이체", "142,300", ""},
        {"12/15", "장보기", "식비", "체크카드", "61,250", ""},
        {"12/16", "선물", "경조사", "신용카드", "55,000", "준호 생일"},
        {"12/17", "항공권", "여행", "신용카드", "118,600", "제주 왕복"},
        {"", "", "", "합계", "1,457,850", ""},
    };
    const qreal top = 116, rowH = 36, rowHead = 50;
    p.fillRect(QRectF(0, top, kW, 30), head);
    x = rowHead;
    for (int c = 0; c < cols.size(); ++c) {
        text(p, QRectF(x, top, widths[c], 30), cols[c], sans(13), soft, Qt::AlignCenter);
        x += widths[c];
    }
    // Grid rows are always drawn 22 deep; rows past the end of `rows` get only their number and
    // grid lines.
    for (int r = 0; r < 22; ++r) {
        const qreal y = top + 30 + r * rowH;
        p.fillRect(QRectF(0, y, rowHead, rowH), head);
        text(p, QRectF(0, y, rowHead, rowH), QString::number(r + 1), sans(13), soft,
             Qt::AlignCenter);
        p.fillRect(QRectF(0, y + rowH - 1, kW, 1), grid);
        x = rowHead;
        for (int c = 0; c < cols.size(); ++c) {
            p.fillRect(QRectF(x + widths[c] - 1, y, 1, rowH), grid);
            if (r < rows.size() && !rows[r][c].isEmpty()) {
                // Amounts in the fifth column are right-aligned in every row except the header;
                // the header and the final total row are bold.
                const bool number = c == 4 && r > 0;
                text(p, QRectF(x + 10, y, widths[c] - 20, rowH), rows[r][c],
                     sans(15, r == 0 || r == rows.size() - 1 ? QFont::Bold : QFont::Normal), ink,
                     (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            }
            x += widths[c];
        }
    }
    // The selected total.
    const qreal sx = rowHead + 120 + 260 + 180 + 160, sy = top + 30 + 13 * rowH;
    p.setPen(QPen(QColor(0x1a, 0x73, 0xe8), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(sx, sy, 180, rowH));
    p.fillRect(0, kH - 40, kW, 40, head);
    box(p, QRectF(60, kH - 38, 120, 36), 0, Qt::white);
    text(p, QRectF(60, kH - 38, 120, 36), "12월", sans(14, QFont::Bold), green, Qt::AlignCenter);
    text(p, QRectF(200, kH - 38, 120, 36), "11월", sans(14), soft, Qt::AlignCenter);
    text(p, QRectF(320, kH - 38, 120, 36), "요약", sans(14), soft, Qt::AlignCenter);
    return image;
}

}  // namespace

// Scenes are returned in a fixed order, each name with the function that draws it; an image is
// drawn only when its function is called.
QList<Scene> scenes() {
    return {{"web page", webPage},
            {"terminal", terminal},
            {"chat", chat},
            {"document", document},
            {"code editor", codeEditor},
            {"dashboard", dashboard},
            {"mail", mail},
            {"phone chat", phoneChat},
            {"calendar", calendar},
            {"photo viewer", photoViewer},
            {"spreadsheet", spreadsheet}};
}
