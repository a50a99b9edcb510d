/*
 * Builds the usage lines that command handlers print on wrong use, and returns status kError.
 */
#include "app/usage.h"

#include <QTextStream>
#include <cstdio>

namespace {
const QByteArray kProgram = QByteArrayLiteral("zivozorid");
}  // namespace

QByteArray Usage::synopsis(const Form& form) {
    QByteArray text = kProgram + ' ' + form.option;
    // Empty operands add nothing, so --toggle gives "zivozorid --toggle".
    if (*form.operands) text += QByteArray(" ") + form.operands;
    return text;
}

QByteArray Usage::line(const QByteArray& text) {
    return "usage: " + kProgram + ' ' + text + '\n';
}

QByteArray Usage::line(std::initializer_list<Form> forms) {
    // Several forms show only their options as alternatives, such as "[--toggle | --settings]";
    // their operands are dropped.
    if (forms.size() == 1) return "usage: " + synopsis(*forms.begin()) + '\n';
    QByteArray options;
    for (const Form& form : forms)
        options += (options.isEmpty() ? "" : " | ") + QByteArray(form.option);
    return line('[' + options + ']');
}

int Usage::error(std::initializer_list<Form> forms) {
    std::fputs(line(forms).constData(), stderr);
    return kError;
}

int Usage::error(QTextStream& err, std::initializer_list<Form> forms) {
    err << line(forms);
    // Flushed so the line is out before the status is returned.
    err.flush();
    return kError;
}
