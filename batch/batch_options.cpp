/*
 * Tells from the raw arguments whether a launch is for the command line, then turns the argument
 * list into a request with its options or a French error. isBatchCommand() only detects, and is
 * deliberately broad: an incomplete command must still reach the parser to be answered.
 * parseBatchArguments() does the reading, and hands the whole list to parseDownloadArguments()
 * when the download option appears in it. Both parsers skip the program's name and report the
 * first error they meet.
 */
#include "batch/batch_options.h"

#include "download/departments.h"
#include "geocoding/geocoding_service.h"

#include <cstring>

namespace gc::batch {

namespace {

bool isAny(const QString &argument, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (argument == QLatin1String(name))
            return true;
    }
    return false;
}

// What an option that takes a value is called in a message: "L'option -o".
QString optionWord(const QString &name)
{
    return QStringLiteral("L'option ") + name;
}

// Both ends of the range are accepted, 0 and kLongestDelayMs. " 250 " gives 250; an empty text,
// "1.5", "-1" or a number too large for an int gives nothing.
std::optional<int> delayOf(const QString &text)
{
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    if (!ok || ms < 0 || ms > kLongestDelayMs)
        return std::nullopt;
    return ms;
}

// The help or the version, when `argument` asks for them.
std::optional<BatchArguments::Request> helpOrVersion(const QString &argument)
{
    if (isAny(argument, {"--help", "-h", "--aide"}))
        return BatchArguments::Request::Help;
    if (argument == QLatin1String("--version"))
        return BatchArguments::Request::Version;
    return std::nullopt;
}

// "--telecharger-adresses" or "--telecharger-adresses=LISTE".
bool isDownloadOption(const QString &argument)
{
    const QString option = QString::fromLatin1(kDownloadAddressesOption);
    // The equals sign is part of the prefix, so a longer option that merely begins with the same
    // letters is not taken for this one.
    const QString withValue = option + u'=';
    return argument == option || argument.startsWith(withValue);
}

// `--telecharger-adresses LISTE`, which takes no other option.
BatchArguments parseDownloadArguments(const QStringList &arguments)
{
    BatchArguments parsed;
    const QString option = QString::fromLatin1(kDownloadAddressesOption);
    std::optional<QString> list;
    QString error;
    // The help wins wherever it stands.
    for (const QString &argument : arguments.mid(1)) {
        if (const auto request = helpOrVersion(argument)) {
            parsed.request = *request;
            return parsed;
        }
    }
    for (int i = 1; i < arguments.size() && error.isEmpty(); ++i) {
        const QString &argument = arguments.at(i);
        if (isDownloadOption(argument)) {
            // Tested as an optional, not as a text: an empty list after the equals sign still
            // counts as given.
            if (list) {
                error = optionWord(option) + QStringLiteral(" est donnée deux fois.");
            } else if (argument != option) {
                // Skips the equals sign as well: "--telecharger-adresses=54,57" leaves "54,57".
                list = argument.mid(option.size() + 1);
            } else if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(u'-')) {
                // The next argument is taken only when it does not start with a dash, so an option
                // put there is not read as a list. Moving i keeps the list from being refused as a
                // stray argument on the next turn.
                list = arguments.at(++i);
            } else {
                error = optionWord(option) + QStringLiteral(" attend les départements, comme "
                                                            "54,57,988, ou france.");
            }
            continue;
        }
        error = optionWord(option) + QStringLiteral(" se donne seule : « ") + argument +
                QStringLiteral(" » n'a pas sa place avec elle.");
    }
    if (error.isEmpty() && list) {
        // On failure the reason is written to error, and the code falls through to the error
        // return below.
        if (const auto departments = download::readDepartmentList(*list, &error)) {
            parsed.request = BatchArguments::Request::DownloadAddresses;
            parsed.departments = *departments;
            return parsed;
        }
    }
    parsed.error = error;
    return parsed;
}

} // namespace

bool isBatchCommand(int argc, char **argv)
{
    // The window takes no argument: one of the batch's options, even
    // without --lot, is a command line to answer (with the reason when it
    // is incomplete), never a window to open. So is a download of the
    // address base.
    static const char *const options[] = {"--lot",      "--batch",      "-o",      "--sortie",
                                          "--colonnes", "--service",    "--delai", "--recalcul",
                                          "--gpx11",    "--sans-entete"};
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        for (const char *name : options) {
            const size_t n = std::strlen(name);
            // The name must end there or be followed by an equals sign: "--lot" and "--lot=a.csv"
            // match, "--lots" does not. "-o=x" matches too, and the parser then answers that it is
            // an unknown option.
            if (std::strncmp(a, name, n) == 0 && (a[n] == '\0' || a[n] == '='))
                return true;
        }
        for (const char *name : {"--help", "-h", "--aide", "--version"}) {
            if (std::strcmp(a, name) == 0)
                return true;
        }
        if (isDownloadOption(QString::fromLocal8Bit(a)))
            return true;
    }
    return false;
}

// Turns the value of --service into the setting's own form. An empty string is a valid result,
// meaning en-ligne, so callers must test the optional and not the text. The keywords must match in
// case, while the scheme of an address need not.
std::optional<QString> serviceSettingOf(const QString &value, QString *error)
{
    const QString v = value.trimmed();
    if (v == QLatin1String("en-ligne"))
        return QString();
    if (v == QLatin1String("hors-ligne"))
        return QStringLiteral("off");
    if (v == QLatin1String("adresses"))
        return QStringLiteral("adresses");
    const bool web = v.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     v.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // The scheme alone is not enough: onlineSearchAddress() must also make something of the
    // address. What is returned is the address as given, less the blanks around it.
    if (web && !onlineSearchAddress(v).isEmpty())
        return v;
    if (error) {
        *error = QStringLiteral("--service attend en-ligne, hors-ligne, adresses ou l'adresse "
                                "d'un service de géocodage (http:// ou https://) : « ") +
                 value + QStringLiteral(" » n'en est pas une.");
    }
    return std::nullopt;
}

BatchArguments parseBatchArguments(const QStringList &arguments)
{
    // Searched for before anything else is read, so the download's rules apply wherever the option
    // stands.
    for (const QString &argument : arguments.mid(1)) {
        if (isDownloadOption(argument))
            return parseDownloadArguments(arguments);
    }
    BatchArguments parsed;
    BatchOptions &options = parsed.options;
    QString error;
    bool inputGiven = false;
    bool outputGiven = false;
    // Keeps the first reason only; later ones are often consequences of it.
    const auto fail = [&error](const QString &why) {
        if (error.isEmpty())
            error = why;
    };
    // The loop goes on after an error, so that a --help further along is still answered.
    for (int i = 1; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        if (const auto request = helpOrVersion(argument)) {
            parsed.request = *request;
            return parsed;
        }
        // "--option=valeur" is "--option valeur".
        std::optional<QString> attached;
        if (argument.startsWith(QLatin1String("--")) && argument.contains(u'=')) {
            // Only the first equals sign separates: "--colonnes=rue=1,ville=2" gives the option
            // "--colonnes" and the value "rue=1,ville=2".
            const qsizetype at = argument.indexOf(u'=');
            attached = argument.mid(at + 1);
            argument.truncate(at);
        }
        // Gives the option's value, attached or taken from the next argument. An attached value
        // may be empty, as in "--lot="; the checks after the loop catch that for the two files.
        const auto value = [&](const QString &what) -> std::optional<QString> {
            if (attached)
                return attached;
            // The next argument is taken whatever it looks like, so a file name may start with a
            // dash. Moving i keeps it from being read again as an option.
            if (i + 1 < arguments.size())
                return arguments.at(++i);
            fail(optionWord(argument) + QStringLiteral(" attend ") + what + u'.');
            return std::nullopt;
        };
        // Used for the two files only; when --colonnes, --service or --delai is repeated, the
        // later value replaces the earlier one.
        const auto once = [&](bool &given) {
            if (given)
                fail(optionWord(argument) + QStringLiteral(" est donnée deux fois."));
            given = true;
        };
        if (isAny(argument, {"--lot", "--batch"})) {
            once(inputGiven);
            if (const auto v = value(QStringLiteral("le fichier à lire")))
                options.input = *v;
        } else if (isAny(argument, {"-o", "--sortie"})) {
            once(outputGiven);
            if (const auto v = value(QStringLiteral("le fichier à écrire")))
                options.output = *v;
        } else if (argument == QLatin1String("--colonnes")) {
            if (const auto v =
                    value(QStringLiteral("les colonnes, comme rue=Adresse,ville=Commune")))
                options.columns = *v;
        } else if (argument == QLatin1String("--service")) {
            if (const auto v =
                    value(QStringLiteral("en-ligne, hors-ligne, adresses ou une adresse"))) {
                QString why;
                if (const auto setting = serviceSettingOf(*v, &why))
                    options.service = *setting;
                else
                    fail(why);
            }
        } else if (argument == QLatin1String("--delai")) {
            if (const auto v = value(QStringLiteral("un nombre de millisecondes"))) {
                options.delayMs = delayOf(*v);
                if (!options.delayMs)
                    fail(QStringLiteral("--delai attend un nombre entier de millisecondes, de 0 "
                                        "à %1 : « ")
                             .arg(kLongestDelayMs) +
                         *v + QStringLiteral(" » n'en est pas un."));
            }
        } else if (attached) {
            // Must stand after the options that take a value and before the plain switches:
            // otherwise "--gpx11=non" would turn the switch on.
            fail(QStringLiteral("L'option ") + argument +
                 QStringLiteral(" ne prend pas de valeur."));
        } else if (argument == QLatin1String("--recalcul")) {
            options.recalculate = true;
        } else if (argument == QLatin1String("--gpx11")) {
            options.gpx11 = true;
        } else if (argument == QLatin1String("--sans-entete")) {
            options.noHeader = true;
        } else if (argument.startsWith(u'-') && argument.size() > 1) {
            // A lone "-" is not treated as an option and falls to the message below.
            fail(QStringLiteral("Option inconnue : « ") + argument + QStringLiteral(" »."));
        } else {
            fail(QStringLiteral("Argument inattendu : « ") + argument +
                 QStringLiteral(" » (le fichier à lire se donne après --lot, celui à écrire "
                                "après -o)."));
        }
    }
    // An empty name is reported only when nothing else went wrong: "--lot=" gets this message,
    // while a final "--lot" with no value already has its own.
    if (!inputGiven || (options.input.isEmpty() && error.isEmpty()))
        fail(QStringLiteral("Indiquez le fichier à lire avec --lot ENTRÉE."));
    if (!outputGiven || (options.output.isEmpty() && error.isEmpty()))
        fail(QStringLiteral("Indiquez le fichier à écrire avec -o SORTIE (.gpx, .kml, .geojson "
                            "ou .csv)."));
    if (!error.isEmpty()) {
        parsed.error = error;
        return parsed;
    }
    // Set only here, once both files are named and no error was met.
    parsed.request = BatchArguments::Request::Batch;
    return parsed;
}

} // namespace gc::batch
