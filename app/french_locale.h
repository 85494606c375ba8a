#pragma once

class QApplication;

namespace gc {

// Makes the program French whatever the machine's own language: Qt's own
// French catalogues (dialog buttons, the file dialog's words), the few
// words those catalogues lack, and French as the default locale, which
// dates and numbers are written in.
void installFrenchTranslations(QApplication &app);

} // namespace gc
