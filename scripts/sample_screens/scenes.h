#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

// Screenshots of everyday programs, each drawn whole here.
struct Scene {
    QString name;  // for logs only
    std::function<QImage()> draw;
};

// Newest first: a web page, a terminal, a chat, a document, a code editor and more.
QList<Scene> scenes();
