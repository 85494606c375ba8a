/*
 * Sets the default locale and installs the translators on the application. Qt asks the translator
 * installed last first, so FileTypeWords comes before the catalogues; it answers for a single
 * context and lets every other text go on to them.
 */
#include "app/french_locale.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace gc {

namespace {

// The file type words of Qt's file icon provider (the "Type" column of the
// file dialog), which Qt's French catalogue does not translate.
class FileTypeWords : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *source, const char * = nullptr,
                      int = -1) const override
    {
        // A null string means "not translated here" to Qt, which then asks the next translator.
        if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        struct Word {
            const char *english;
            const char *french;
        };
        static constexpr Word kWords[] = {
            {"Folder", "Dossier"},     {"File Folder", "Dossier"}, {"Drive", "Lecteur"},
            {"%1 File", "Fichier %1"}, {"File", "Fichier"},        {"Alias", "Alias"},
        };
        for (const Word &word : kWords) {
            if (std::strcmp(source, word.english) == 0)
                return QString::fromUtf8(word.french);
        }
        return QString();
    }

    // No catalogue is loaded into this translator, so the base class would call it empty; its
    // words are in the code.
    bool isEmpty() const override { return false; }
};

} // namespace

void installFrenchTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A catalogue that cannot be loaded is dropped without an error, and its texts stay
    // untranslated.
    for (const char *name : {"qtbase_fr", "qtwebengine_fr"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), dir))
            app.installTranslator(translator);
        else
            delete translator;
    }
    app.installTranslator(new FileTypeWords(&app));
}

} // namespace gc
