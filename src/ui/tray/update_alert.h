#pragma once

class QString;

// The update check's message in a modal alert, brought in front of other programs;
// returns when the user has dismissed it.
void showUpdateAlert(const QString& message);
